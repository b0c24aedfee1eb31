#include "download/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vidmora {

namespace {

std::error_code errnoCode() {
    return {errno, std::generic_category()};
}

// The file system cannot do what was asked this way (as opposed to a real failure such
// as a missing source or a taken name).
bool notSupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}

// Last resort where even hard links are missing (FAT and the like): reserve the name
// with an exclusive create, then rename over the placeholder, which is ours.
std::error_code renameOverPlaceholder(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errnoCode();
    }
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const std::error_code error = errnoCode();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

} // namespace

std::error_code RenameNoReplaceByLink(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (notSupported(errno)) {
            return renameOverPlaceholder(from, to);
        }
        return errnoCode();
    }
    if (::unlink(from.c_str()) != 0) {
        return errnoCode();
    }
    return {};
}

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (!notSupported(errno)) {
        return errnoCode();
    }
#endif
    return RenameNoReplaceByLink(from, to);
}

} // namespace vidmora
