#include "text/FindText.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vidmora {

// Knuth-Morris-Pratt: after a mismatch the scan goes on from the longest prefix of the
// pattern that is also a suffix of what matched, so it never steps back in `text` and makes
// at most twice as many comparisons as `text` has characters.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    if (pattern.empty()) {
        return from;
    }
    if (pattern.size() > std::numeric_limits<std::uint32_t>::max()) {
        return text.find(pattern, from); // beyond any text held in memory here
    }
    // 32 bits are plenty for the texts searched here and halve the table's memory traffic.
    std::vector<std::uint32_t> fallback(pattern.size(), 0);
    for (std::uint32_t i = 1, matched = 0; i < pattern.size(); ++i) {
        while (matched > 0 && pattern[i] != pattern[matched]) {
            matched = fallback[matched - 1];
        }
        if (pattern[i] == pattern[matched]) {
            ++matched;
        }
        fallback[i] = matched;
    }
    std::uint32_t matched = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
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
