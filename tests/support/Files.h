#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vidmora::test {

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Creates or empties `file` and writes `bytes` into it.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// The names of what a folder holds, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

} // namespace vidmora::test
