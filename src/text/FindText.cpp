#include "text/FindText.h"

#include <vector>

namespace vidmora {

// Knuth-Morris-Pratt: after a mismatch the scan goes on from the longest prefix of the
// pattern that is also a suffix of what matched, so no character of `text` is read twice.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    if (pattern.empty()) {
        return from;
    }
    std::vector<std::size_t> fallback(pattern.size(), 0);
    for (std::size_t i = 1, matched = 0; i < pattern.size(); ++i) {
        while (matched > 0 && pattern[i] != pattern[matched]) {
            matched = fallback[matched - 1];
        }
        if (pattern[i] == pattern[matched]) {
            ++matched;
        }
        fallback[i] = matched;
    }
    for (std::size_t i = from, matched = 0; i < text.size(); ++i) {
        while (matched > 0 && text[i] != pattern[matched]) {
            matched = fallback[matched - 1];
        }
        if (text[i] == pattern[matched]) {
            ++matched;
        }
        if (matched == pattern.size()) {
            return i + 1 - pattern.size();
        }
    }
    return std::string_view::npos;
}

} // namespace vidmora
