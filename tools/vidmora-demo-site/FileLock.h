#pragma once

#include <filesystem>

namespace vidmora::demosite {

// An exclusive lock on a file, held for the life of the object, so that several sites
// started at once generate the shared media folder only once.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace vidmora::demosite
