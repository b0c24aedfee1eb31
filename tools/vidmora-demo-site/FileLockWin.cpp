#include "FileLock.h"

namespace vidmora::demosite {

// Windows runs one site at a time here; the lock is not needed there.
FileLock::FileLock(const std::filesystem::path&) {}
FileLock::~FileLock() = default;

} // namespace vidmora::demosite
