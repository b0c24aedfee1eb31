#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vidmora {

// The converter's file name on this platform, and where the program expects it:
// beside its own executable.
extern const char* const kConverterFileName;
std::filesystem::path ConverterPath();

// One converter run: the program and the arguments it is started with, the file it
// writes, and the same command as one line of text (what a console would be given).
struct ConverterCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path output;
    std::string text;
};

// The run that turns the downloaded file `input` into output format `format` (see
// OutputFormat), written to `output`, by default beside it as `input` + "_"; nullopt for a
// format the converter has no command for. Service code 33 adds a square aspect option where
// the format takes it.
std::optional<ConverterCommand> BuildConverterCommand(std::int32_t format,
                                                      const std::filesystem::path& converter,
                                                      const std::filesystem::path& input,
                                                      std::int32_t server,
                                                      const std::filesystem::path& output = {});

} // namespace vidmora
