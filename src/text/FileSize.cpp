/*
 * Finds the size of a file named directly or by a wildcard pattern in its last part. It returns 0
 * for anything missing, unreadable or not a regular file. Every filesystem call uses an error
 * code, so nothing here throws.
 */
#include "text/FileSize.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vidmora {
namespace {

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::int64_t sizeOf(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec)) {
        return 0;
    }
    const auto size = entry.file_size(ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

} // namespace

std::int64_t FileSize(const std::string& filename) {
    namespace fs = std::filesystem;
    const fs::path path(filename);
    const std::string pattern = path.filename().string();
    std::error_code ec;
    if (pattern.find_first_of("*?") == std::string::npos) {
        const fs::directory_entry entry(path, ec);
        return ec || !entry.exists(ec) ? 0 : sizeOf(entry);
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Returns the first match in the directory iteration's order. A listing error ends the search
    // with 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (wildcardMatch(pattern, it->path().filename().string())) {
            return sizeOf(*it);
        }
    }
    return 0;
}

} // namespace vidmora
