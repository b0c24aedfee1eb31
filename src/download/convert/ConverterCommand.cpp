#include "download/convert/ConverterCommand.h"

#include "download/convert/ExecutableDir.h"
#include "download/convert/OutputFormat.h"

#include <sstream>

namespace vidmora {

namespace {

constexpr std::int32_t kServerSquareAspect = 33;

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The options between the quoted input and the quoted output, exactly as the converter
// has always been given them (double spaces included).
std::optional<std::string> optionsFor(std::int32_t format, std::int32_t server) {
    const OutputFormat* found = FindOutputFormat(format);
    if (found == nullptr || !found->conversion) {
        return std::nullopt;
    }
    const OutputFormat::Conversion& conversion = *found->conversion;
    const bool square = conversion.squareAspect && server == kServerSquareAspect;
    return std::string(conversion.video) + (square ? " -aspect 1:1 " : "") + conversion.audio;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        result.push_back(word);
    }
    return result;
}

} // namespace

std::filesystem::path ConverterPath() {
    return ExecutableDir() / kConverterFileName;
}

std::optional<ConverterCommand> BuildConverterCommand(std::int32_t format,
                                                      const std::filesystem::path& converter,
                                                      const std::filesystem::path& input,
                                                      std::int32_t server,
                                                      const std::filesystem::path& outputPath) {
    const std::optional<std::string> options = optionsFor(format, server);
    if (!options) {
        return std::nullopt;
    }
    std::filesystem::path output = outputPath;
    if (output.empty()) {
        output = input;
        output += "_";
    }
    const std::string q = "\"";

    ConverterCommand command;
    command.program = converter;
    command.output = output;
    command.text = utf8(converter) + " -i " + q + utf8(input) + q + *options + q + utf8(output) + q;
    // The same words as the text, but the paths stay whole: no name can add or change
    // an option, whatever quotes or spaces it holds.
    command.arguments = {"-i", utf8(input)};
    for (std::string& word : words(*options)) {
        command.arguments.push_back(std::move(word));
    }
    command.arguments.push_back(utf8(output));
    return command;
}

} // namespace vidmora
