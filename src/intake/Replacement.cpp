/*
 * Performs literal, non-overlapping search-and-replace in one left-to-right pass per pattern, and
 * chains such passes over a table of steps.
 */
#include "intake/Replacement.h"

namespace vidmora {

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement, LetterCase letterCase) {
    // Without this guard, find would keep returning the same position and the loop would never
    // end.
    if (pattern.empty()) {
        return std::string(text);
    }
    const auto find = [&](std::size_t from) {
        return letterCase == LetterCase::Any ? FindAnyCase(text, pattern, from)
                                             : text.find(pattern, from);
    };
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    // Each search starts after the previous match, so pattern "aa" in "aaa" replaces only the
    // first two letters.
    for (std::size_t at = find(0); at != std::string_view::npos; at = find(done)) {
        result.append(text.substr(done, at - done));
        result.append(replacement);
        done = at + pattern.size();
    }
    result.append(text.substr(done));
    return result;
}

std::string ApplyReplacements(std::string_view text, std::span<const Replacement> table) {
    std::string result(text);
    bool first = true;
    for (const Replacement& step : table) {
        // Each step works on the output of the one before, so a later pattern can match text that
        // an earlier replacement inserted.
        result = ReplaceAll(result, step.pattern, step.replacement,
                            first ? LetterCase::Any : LetterCase::Exact);
        first = false;
    }
    return result;
}

} // namespace vidmora
