/*
 * Asks the shell for the Documents known folder; the path stays empty when the call fails.
 */
#include "DocumentsFolder.h"

#include <shlobj.h>
#include <windows.h>

namespace vidmora::get {

std::filesystem::path DocumentsFolder() {
    PWSTR folder = nullptr;
    std::filesystem::path result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) {
        result = folder;
    }
    // Freed on both paths; CoTaskMemFree accepts the null a failed call leaves.
    CoTaskMemFree(folder);
    return result;
}

} // namespace vidmora::get
