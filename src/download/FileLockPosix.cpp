/*
 * Takes an exclusive, non-blocking flock on a lock file, creating the file if missing. On
 * destruction it removes the file before closing the descriptor that holds the lock.
 */
#include "download/FileLock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vidmora {

FileLock::FileLock(std::filesystem::path path) : path_(std::move(path)) {
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing into programs started by
    // exec.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ == -1) {
        throw std::system_error(std::error_code(errno, std::generic_category()),
                                "Cannot open " + path_.string());
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd_);
        // The descriptor is closed before throwing, since no destructor runs for a constructor
        // that throws. EWOULDBLOCK maps to EAGAIN so callers can test for
        // resource_unavailable_try_again.
        throw std::system_error(
            std::error_code(code == EWOULDBLOCK ? EAGAIN : code, std::generic_category()),
            "Cannot lock " + path_.string());
    }
}

FileLock::~FileLock() {
    // Removed while still held, so that no other run can have locked it in between.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    ::close(fd_);
}

} // namespace vidmora
