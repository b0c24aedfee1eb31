/*
 * Renames on Windows with MoveFileExW without the replace flag, so an existing target makes the
 * call fail; the link-based variant is the same call here.
 */
#include "download/RenameNoReplace.h"

#include <windows.h>

namespace vidmora {

namespace {

std::error_code lastError() {
    const DWORD code = GetLastError();
    // Both "exists" codes become std::errc::file_exists, the value the header promises for a taken
    // name.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(code), std::system_category()};
}

} // namespace

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the call fails on an existing target.
    if (MoveFileExW(from.c_str(), to.c_str(), 0) == 0) {
        return lastError();
    }
    return {};
}

std::error_code RenameNoReplaceByLink(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    return RenameNoReplace(from, to);
}

} // namespace vidmora
