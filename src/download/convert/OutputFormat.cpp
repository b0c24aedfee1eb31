/*
 * Holds the fixed table of Save As formats and looks entries up by list index. Index 0 keeps the
 * download unconverted, and its extension is also the one a downloaded file gets. Each other entry
 * carries the converter's video and audio options, and only the AVI entry sets squareAspect.
 * Lookups refuse any index outside the eleven entries rather than reading past the table.
 */
#include "download/convert/OutputFormat.h"

namespace vidmora {
namespace {

using Conversion = OutputFormat::Conversion;

// The devices' players get a picture of the size they play, with its shape kept: it is
// scaled to fit and the rest is filled with black. H.263 knows only a few sizes; 176x144
// is one of them.
constexpr std::array<OutputFormat, kOutputFormatCount> kFormats = {{
    {"FLV for WEB (not converted)", "FLV", ".flv", "", std::nullopt},
    {"AVI for Windows (XVID + MP3)", "AVI", ".avi", "",
     Conversion{" -sameq -vcodec mpeg4 ", " -acodec libmp3lame -f avi -y ", true}},
    {"MPEG for Windows (MPEG2 + MP2)", "MPEG", ".mpeg", "",
     Conversion{" -sameq -vcodec mpeg1video -r 29.97 ", " -acodec mp2 -f mpeg -y ", false}},
    {"WMV for Windows (WMV2 + WMAV2)", "WMV", ".wmv", "",
     Conversion{" -f asf -sameq -vcodec wmv2", " -acodec wmav2 -y ", false}},
    {"MP4 for Ipod (MP4 + AAC)", "MP4-iPod", ".mp4", "",
     Conversion{" -sameq -vcodec mpeg4 ", " -acodec aac -f mp4 -y ", false}},
    {"MOV for Mac (MP4 + MP3)", "MOV", ".mov", "",
     Conversion{" -sameq -vcodec mpeg4 ", " -acodec libmp3lame -f mov -y ", false}},
    {"MP4 for PSP (MP4 + AAC)", "MP4-PSP", ".mp4", "",
     Conversion{" -sameq -vcodec mpeg4"
                " -vf "
                "scale=320:240:force_original_aspect_ratio=decrease:force_divisible_by=2,pad=320:"
                "240:-1:-1 ",
                " -acodec aac -ar 48000 -f psp -y ", false}},
    {"3GP for Mobile (H263 + AMR_NB)", "3GP", ".3gp",
     "The sound is AAC: the converter has no AMR_NB encoder.",
     Conversion{" -sameq -vcodec h263 -r 15"
                " -vf "
                "scale=176:144:force_original_aspect_ratio=decrease:force_divisible_by=2,pad=176:"
                "144:-1:-1 ",
                " -acodec aac -ac 1 -ar 16000 -f 3gp -y ", false}},
    {"3G2 for Mobile (MP4 + AAC)", "3G2", ".3g2", "",
     Conversion{" -sameq -vcodec mpeg4 ", " -acodec aac -f 3g2 -y ", false}},
    {"MP3 (audio only)", "MP3", ".mp3", "",
     Conversion{" -vn ", " -acodec libmp3lame -q:a 2 -f mp3 -y ", false}},
    {"WAV (audio only)", "WAV", ".wav", "",
     Conversion{" -vn ", " -acodec pcm_s16le -f wav -y ", false}},
}};

} // namespace

// The table has static storage, so the returned reference stays valid for the whole run.
const std::array<OutputFormat, kOutputFormatCount>& OutputFormats() {
    return kFormats;
}

// Both a negative index, such as -1 for "no format", and one at or past the table's size give
// nullptr.
const OutputFormat* FindOutputFormat(std::int32_t format) {
    if (format < 0 || static_cast<std::size_t>(format) >= kFormats.size()) {
        return nullptr;
    }
    return &kFormats[static_cast<std::size_t>(format)];
}

// False for an index outside the list and for index 0, whose conversion is empty. For example, 1
// (AVI) gives true, and -1 and 11 give false.
bool HasConversion(std::int32_t format) {
    const OutputFormat* found = FindOutputFormat(format);
    return found != nullptr && found->conversion.has_value();
}

// Entry 0 is the unconverted FLV, so this is ".flv".
const char* DownloadExtension() {
    return kFormats[0].extension;
}

} // namespace vidmora
