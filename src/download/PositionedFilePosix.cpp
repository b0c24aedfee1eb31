/*
 * Opens an existing file for writing without O_APPEND and puts each buffer at the offset given
 * with pwrite, which moves no shared file position, so threads writing separate ranges through one
 * handle need no lock.
 */
#include "download/PositionedFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vidmora {

PositionedFile::PositionedFile(const std::filesystem::path& path) : path_(path) {
    handle_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle_ == -1) {
        throw std::system_error(std::error_code(errno, std::generic_category()),
                                "Cannot open " + path.string());
    }
}

PositionedFile::~PositionedFile() {
    ::close(static_cast<int>(handle_));
}

void PositionedFile::writeAt(std::int64_t offset, const char* data, std::size_t length) {
    while (length > 0) {
        // pwrite may write fewer bytes than asked; the loop moves data and offset on by what was
        // written until all is in place, and an EINTR repeats the same piece.
        const ssize_t written = ::pwrite(static_cast<int>(handle_), data, length, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A zero return reports errno, or EIO when errno is 0.
        if (written <= 0) {
            throw std::system_error(
                std::error_code(errno != 0 ? errno : EIO, std::generic_category()),
                "Cannot write " + path_.string());
        }
        data += written;
        offset += written;
        length -= static_cast<std::size_t>(written);
    }
}

} // namespace vidmora
