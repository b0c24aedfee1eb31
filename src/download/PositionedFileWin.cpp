/*
 * Opens an existing file with write access, sharing read, write and delete so that other handles
 * on it stay usable, and writes each buffer at the offset given through an OVERLAPPED structure.
 * The handle is opened without FILE_FLAG_OVERLAPPED, so each WriteFile returns only when its piece
 * is written.
 */
#include "download/PositionedFile.h"

#include <algorithm>
#include <system_error>

#include <windows.h>

namespace vidmora {

PositionedFile::PositionedFile(const std::filesystem::path& path) : path_(path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::system_error(
            std::error_code(static_cast<int>(GetLastError()), std::system_category()),
            "Cannot open " + path.string());
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

PositionedFile::~PositionedFile() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void PositionedFile::writeAt(std::int64_t offset, const char* data, std::size_t length) {
    while (length > 0) {
        OVERLAPPED at{};
        // The 64-bit offset is split into its 32-bit halves: 5368709120 (5 GiB) gives OffsetHigh 1
        // and Offset 1073741824.
        at.Offset = static_cast<DWORD>(offset & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // WriteFile takes a DWORD count, so a call writes at most 1 GiB; a 3 GiB buffer takes
        // three turns of the loop.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data, piece, &written, &at) ||
            written == 0) {
            throw std::system_error(
                std::error_code(static_cast<int>(GetLastError()), std::system_category()),
                "Cannot write " + path_.string());
        }
        data += written;
        offset += written;
        length -= written;
    }
}

} // namespace vidmora
