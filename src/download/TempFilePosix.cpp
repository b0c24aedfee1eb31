#include "download/TempFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vidmora {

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

std::FILE* OpenFileToAppend(const std::filesystem::path& path, bool empty, std::error_code& error) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd == -1) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        error = std::error_code(errno, std::generic_category());
        ::close(fd);
    }
    return file;
}

} // namespace vidmora
