/*
 * Holds a blocking exclusive flock on the file, creating the file if it is missing, and releases
 * the lock on destruction.
 */
#include "FileLock.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vidmora::demosite {

FileLock::FileLock(const std::filesystem::path& file) {
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::runtime_error("cannot open lock file " + file.string());
    }
    // A signal interrupt retries the wait. Any other failure closes the descriptor first, since
    // the destructor will not run.
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd_);
            throw std::runtime_error("cannot lock " + file.string());
        }
    }
}

FileLock::~FileLock() {
    flock(fd_, LOCK_UN);
    close(fd_);
}

} // namespace vidmora::demosite
