#include "download/convert/OutputFormat.h"

namespace vidmora {
namespace {

using Conversion = OutputFormat::Conversion;

constexpr std::array<OutputFormat, kOutputFormatCount> kFormats = {{
    {"FLV for WEB (not converted)", ".flv", false, std::nullopt},
    {"AVI for Windows (XVID + MP3)", ".avi", true,
     Conversion{" -sameq -vcodec mpeg4 ", " -acodec libmp3lame -f avi -y ", true}},
    {"MPEG for Windows (MPEG2 + MP2)", ".mpeg", true,
     Conversion{" -sameq -vcodec mpeg1video -r 29.97 ", " -acodec mp2 -f mpeg -y ", false}},
    {"WMV for Windows (WMV2 + WMAV2)", ".wmv", true,
     Conversion{" -f asf -sameq -vcodec wmv2", " -acodec wmav2 -y ", false}},
    {"MP4 for Ipod (MP4 + AAC)", ".mp4", true, std::nullopt},
    {"MOV for Mac (MP4 + MP3)", ".mov", true, std::nullopt},
    {"MP4 for PSP (MP4 + AAC)", ".mp4", true, std::nullopt},
    {"3GP for Mobile (H263 + AMR_NB)", ".3gp", true, std::nullopt},
    {"3G2 for Mobile (MP4 + AAC)", ".3g2", true, std::nullopt},
    {"MP3 (audio only)", ".mp3", true, std::nullopt},
    {"WAV (audio only)", ".wav", true, std::nullopt},
}};

} // namespace

const std::array<OutputFormat, kOutputFormatCount>& OutputFormats() {
    return kFormats;
}

const OutputFormat* FindOutputFormat(std::int32_t format) {
    if (format < 0 || static_cast<std::size_t>(format) >= kFormats.size()) {
        return nullptr;
    }
    return &kFormats[static_cast<std::size_t>(format)];
}

bool AsksForConversion(std::int32_t format) {
    const OutputFormat* found = FindOutputFormat(format);
    return found == nullptr || found->converted;
}

bool HasConversion(std::int32_t format) {
    const OutputFormat* found = FindOutputFormat(format);
    return found != nullptr && found->conversion.has_value();
}

const char* DownloadExtension() {
    return kFormats[0].extension;
}

} // namespace vidmora
