#pragma once

#include <filesystem>

namespace vidmora {

// A lock file that one process at a time holds: the system lets it go when the holder
// ends, a kill included, so a lock never outlives its run. The file is removed when the
// holder lets go normally.
class FileLock {
public:
    // Creates `path` when missing and takes its lock without waiting. Throws
    // std::system_error with std::errc::resource_unavailable_try_again when another
    // process holds it, and with the path when the file cannot be opened.
    explicit FileLock(std::filesystem::path path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace vidmora
