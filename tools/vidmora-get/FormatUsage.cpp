#include "FormatUsage.h"

#include "download/convert/OutputFormat.h"

#include <vector>

namespace vidmora::get {

namespace {

// The usage text fits a terminal of 80 columns.
constexpr std::size_t kUsageWidth = 79;
constexpr std::size_t kOptionIndent = 18;

// What a format does to the download, as the usage text groups the formats.
std::string Treatment(const OutputFormat& format) {
    return format.conversion ? "converted" : "not converted";
}

// The Save As indices and what each makes, in order: "0 FLV (not converted)", "1 AVI", ...,
// "10 WAV (converted)".
std::vector<std::string> FormatChoices() {
    const auto& formats = OutputFormats();
    std::vector<std::string> choices;
    for (std::size_t index = 0; index < formats.size(); ++index) {
        choices.push_back(std::to_string(index) + " " + formats[index].shortName);
        if (index + 1 == formats.size() ||
            Treatment(formats[index]) != Treatment(formats[index + 1])) {
            choices.back() += " (" + Treatment(formats[index]) + ")";
        }
    }
    return choices;
}

} // namespace

std::string FormatUsage() {
    std::string text = "  --format INDEX  output format, the Save As index:";
    std::size_t column = text.size();
    const std::vector<std::string> choices = FormatChoices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string piece = choices[i] + (i + 1 < choices.size() ? "," : "");
        if (column + 1 + piece.size() > kUsageWidth) {
            text += "\n" + std::string(kOptionIndent, ' ');
            column = kOptionIndent;
        } else {
            text += " ";
            ++column;
        }
        text += piece;
        column += piece.size();
    }
    return text + "\n";
}

} // namespace vidmora::get
