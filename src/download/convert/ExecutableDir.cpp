/*
 * Finds the folder of the running executable, with one body per platform chosen by _WIN32.
 */
#include "download/convert/ExecutableDir.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <system_error>
#endif

namespace vidmora {

#ifdef _WIN32

std::filesystem::path ExecutableDir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw std::filesystem::filesystem_error(
                "cannot find the program's folder",
                std::error_code(static_cast<int>(GetLastError()), std::system_category()));
        }
        // A length equal to the buffer size means the name was cut off, so the buffer is doubled
        // (260, 520, …) and the call is repeated.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

#else

std::filesystem::path ExecutableDir() {
    // read_symlink throws filesystem_error when the link cannot be read.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

#endif

} // namespace vidmora
