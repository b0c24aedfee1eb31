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
    const char* shortName; // how the command line's usage names it
    const char* extension; // of the finished file
    const char* note;      // the item's tool tip where the result differs from the label
    // None: the download is kept as it came.
    std::optional<Conversion> conversion;
};

inline constexpr std::size_t kOutputFormatCount = 11;

// Every format, in the order of the Save As list.
const std::array<OutputFormat, kOutputFormatCount>& OutputFormats();

// The format of Save As index `format`; nullptr for an index outside the list.
const OutputFormat* FindOutputFormat(std::int32_t format);

// True when the converter has a command for `format`. An entry without a format (-1) is
// kept as downloaded, as with the unconverted format.
bool HasConversion(std::int32_t format);

// The extension of a file as it was downloaded: the one of the unconverted format.
const char* DownloadExtension();

} // namespace vidmora
