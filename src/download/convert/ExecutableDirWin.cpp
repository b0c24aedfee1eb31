/*
 * Finds the executable's folder by asking Windows for the module file name of the process and
 * dropping the last path element.
 */
#include "download/convert/ExecutableDir.h"

#include <string>
#include <system_error>

#include <windows.h>

namespace vidmora {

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
        // A returned length equal to the buffer size means the name was truncated, so the buffer
        // is doubled and the call retried. A shorter length is the whole name without its NUL.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace vidmora
