/*
 * Opens or creates the lock file with all sharing allowed and locks its first byte exclusively
 * without waiting. Destruction removes the file, then closes the handle that holds the lock.
 */
#include "download/FileLock.h"

#include <system_error>

#include <windows.h>

namespace vidmora {

FileLock::FileLock(std::filesystem::path path) : path_(std::move(path)) {
    // FILE_SHARE_DELETE is what lets the destructor's remove succeed while this handle is still
    // open.
    HANDLE file = ::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::system_error(
            std::error_code(static_cast<int>(::GetLastError()), std::system_category()),
            "Cannot open " + path_.string());
    }
    OVERLAPPED whole{};
    // One byte at offset 0 is locked; the zeroed OVERLAPPED supplies that offset.
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(file);
        // A lock held elsewhere is reported as resource_unavailable_try_again, the same code the
        // POSIX file gives; other errors keep their system code. The handle is closed first
        // because no destructor will run.
        throw std::system_error(
            code == ERROR_LOCK_VIOLATION
                ? std::make_error_code(std::errc::resource_unavailable_try_again)
                : std::error_code(static_cast<int>(code), std::system_category()),
            "Cannot lock " + path_.string());
    }
    // The handle is stored only after the lock is taken, so the destructor only ever sees a locked
    // handle.
    handle_ = file;
}

FileLock::~FileLock() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    ::CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace vidmora
