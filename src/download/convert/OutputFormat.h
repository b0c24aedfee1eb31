#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vidmora {

// What one item of the Save As list makes of a download. The list's index is the entry's
// `format`; this table is the one place that says what each index means.
struct OutputFormat {
    // The converter's options between the input and the output, in the order and with the
    // spacing its command line has always had. A page that needs a square picture gets
    // the aspect option between `video` and `audio` when `squareAspect` is set.
    struct Conversion {
        const char* video;
        const char* audio;
        bool squareAspect;
    };

    const char* label;     // the item of the Save As list
    const char* extension; // of the finished file
    // False: the download is kept as it came. True: it is meant to be converted, which
    // needs the converter; with no `conversion` yet the download is kept as well.
    bool converted;
    std::optional<Conversion> conversion;
};

inline constexpr std::size_t kOutputFormatCount = 11;

// Every format, in the order of the Save As list.
const std::array<OutputFormat, kOutputFormatCount>& OutputFormats();

// The format of Save As index `format`; nullptr for an index outside the list.
const OutputFormat* FindOutputFormat(std::int32_t format);

// True when `format` asks for a conversion and so needs the converter: every index but the
// unconverted format's, one outside the list too (as an entry without a format always has).
bool AsksForConversion(std::int32_t format);

// True when the converter has a command for `format`.
bool HasConversion(std::int32_t format);

// The extension of a file as it was downloaded: the one of the unconverted format.
const char* DownloadExtension();

} // namespace vidmora
