#include "FormatUsage.h"

#include "download/convert/OutputFormat.h"

#include <cctype>
#include <vector>

namespace vidmora::get {

namespace {

// The usage text fits a terminal of 80 columns.
constexpr std::size_t kUsageWidth = 79;
constexpr std::size_t kOptionIndent = 18;

// What a format does to the download, as the usage text groups the formats.
std::string Treatment(const OutputFormat& format) {
    if (!format.converted) {
        return "not converted";
    }
    return format.conversion ? "converted" : "kept as downloaded";
}

// A format's short name: its extension in capitals ("AVI").
std::string ShortName(const OutputFormat& format) {
    std::string name = std::string(format.extension).substr(1);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// The Save As indices and what each makes, in order: "0 FLV (not converted)", "1 AVI", ...,
// "3 WMV (converted)", "4-10 kept as downloaded".
std::vector<std::string> FormatChoices() {
    const auto& formats = OutputFormats();
    std::vector<std::string> choices;
    for (std::size_t first = 0; first < formats.size();) {
        const std::string treatment = Treatment(formats[first]);
        std::size_t last = first;
        while (last + 1 < formats.size() && Treatment(formats[last + 1]) == treatment) {
            ++last;
        }
        if (formats[first].converted && !formats[first].conversion) {
            const std::string range = first == last
                                          ? std::to_string(first)
                                          : std::to_string(first) + "-" + std::to_string(last);
            choices.push_back(range + " " + treatment);
        } else {
            for (std::size_t index = first; index <= last; ++index) {
                choices.push_back(std::to_string(index) + " " + ShortName(formats[index]));
            }
            choices.back() += " (" + treatment + ")";
        }
        first = last + 1;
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
