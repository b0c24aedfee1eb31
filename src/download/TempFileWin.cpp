/*
 * Windows forms of the two open functions: CreateFileW opens with read, write and delete sharing,
 * the handle is turned into a C runtime descriptor and that into a FILE stream, and each layer is
 * released by hand when the next one fails.
 */
#include "download/TempFile.h"

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vidmora {

std::FILE* OpenNewFile(const std::filesystem::path& path, std::error_code& error) {
    // CREATE_NEW fails with ERROR_FILE_EXISTS instead of emptying a file of that name.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // Both codes become std::errc::file_exists, the one condition on which TempFile's
        // constructor tries the next name; other failures keep the Windows code and its message.
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
                    ? std::make_error_code(std::errc::file_exists)
                    : std::error_code(static_cast<int>(code), std::system_category());
        return nullptr;
    }
    // From here the descriptor owns the handle, so a later failure closes it through _close and
    // never with CloseHandle.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        error = std::error_code(errno, std::generic_category());
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::error_code(errno, std::generic_category());
        _close(fd);
    }
    return file;
}

std::FILE* OpenFileToAppend(const std::filesystem::path& path, bool empty, std::error_code& error) {
    // The same sharing as a new file: readers may look at it while it grows.
    HANDLE handle = CreateFileW(
        path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, empty ? TRUNCATE_EXISTING : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return nullptr;
    }
    // _O_APPEND sends every write to the current end of the file.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY | _O_APPEND);
    if (fd == -1) {
        error = std::error_code(errno, std::generic_category());
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "ab");
    if (file == nullptr) {
        error = std::error_code(errno, std::generic_category());
        _close(fd);
    }
    return file;
}

} // namespace vidmora
