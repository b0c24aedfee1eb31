#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace vidmora::test {

// Writes a small shell script that stands in for the converter where a test needs one
// that hangs, fails or writes garbage. It runs with an empty environment, so it names
// every program by its full path. "$out" holds the output file (the last argument).
inline std::filesystem::path WriteFakeConverter(const std::filesystem::path& file,
                                                const std::string& body) {
    std::ofstream(file) << "#!/bin/sh\nfor out; do :; done\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

} // namespace vidmora::test
