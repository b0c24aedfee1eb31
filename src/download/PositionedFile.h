#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vidmora {

// A second, non-appending handle on an existing file, for writes at given offsets from
// several threads at once (each range of a download lands where it belongs: no second copy,
// no merge step). Throws std::system_error when the file cannot be opened or written.
class PositionedFile {
public:
    explicit PositionedFile(const std::filesystem::path& path);
    ~PositionedFile();
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;

    void writeAt(std::int64_t offset, const char* data, std::size_t length);

private:
    std::filesystem::path path_;
    std::intptr_t handle_ = -1;
};

} // namespace vidmora
