#include "download/TempFile.h"

#include "text/RandomString.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vidmora {

#ifdef _WIN32
std::FILE* OpenNewFile(const std::filesystem::path& path, std::error_code& error) {
    // CREATE_NEW fails with ERROR_FILE_EXISTS instead of emptying a file of that name.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
                    ? std::make_error_code(std::errc::file_exists)
                    : std::error_code(static_cast<int>(code), std::system_category());
        return nullptr;
    }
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
#else
std::FILE* OpenNewFile(const std::filesystem::path& path, std::error_code& error) {
    // O_EXCL: an existing name is reported, never truncated or shared. O_CLOEXEC keeps
    // the descriptor out of converter processes started while the download runs.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd == -1) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::error_code(errno, std::generic_category());
        ::close(fd);
    }
    return file;
}
#endif

std::string NewTempFileName() {
    return RandomString("22222222") + ".flv";
}

TempFile::TempFile(const std::filesystem::path& folder, const NameSource& nextName, int attempts) {
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int i = 0; i < attempts && error == std::errc::file_exists; ++i) {
        name_ = nextName();
        path_ = folder / name_;
        error.clear();
        file_ = OpenNewFile(path_, error);
        if (file_ != nullptr) {
            return;
        }
    }
    if (error == std::errc::file_exists) {
        throw std::system_error(error, "No free temporary file name in " + folder.string());
    }
    throw std::system_error(error, "Cannot create " + path_.string());
}

TempFile::~TempFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TempFile::close() {
    if (file_ == nullptr) {
        return;
    }
    // A write that failed earlier leaves the stream's error flag; a full disk may also
    // show up only when the last buffer is flushed by fclose.
    int code = std::ferror(file_) != 0 ? EIO : 0;
    if (std::fclose(file_) != 0) {
        code = errno != 0 ? errno : EIO;
    }
    file_ = nullptr;
    if (code != 0) {
        throw std::system_error(std::error_code(code, std::generic_category()),
                                "Cannot write " + path_.string());
    }
}

void TempFile::remove() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace vidmora
