/*
 * Parses non-negative decimal byte counts and the "bytes FIRST-LAST/TOTAL" form of a Content-Range
 * value, refusing anything malformed or inconsistent.
 */
#include "download/ContentRange.h"

#include <charconv>

namespace vidmora {

std::optional<std::int64_t> ParseByteCount(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading minus, so value < 0 rejects it. stop != end rejects trailing
    // characters such as "12a", and overflow fails with result_out_of_range.
    if (text.empty() || failure != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<ContentRange> ParseContentRange(std::string_view text) {
    constexpr std::string_view prefix = "bytes ";
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    text.remove_prefix(prefix.size());
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    // The first dash and first slash are used, and a slash before the dash rejects forms like
    // "bytes 5/10-20".
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = ParseByteCount(text.substr(0, dash));
    const auto last = ParseByteCount(text.substr(dash + 1, slash - dash - 1));
    const std::string_view totalText = text.substr(slash + 1);
    const auto total =
        totalText == "*" ? std::optional<std::int64_t>(-1) : ParseByteCount(totalText);
    // "bytes 0-499/500" gives 0, 499 and 500. "bytes 0-500/500" is refused because LAST must be
    // below TOTAL. "*" becomes -1, which skips that check.
    if (!first || !last || !total || *first > *last || (*total >= 0 && *last >= *total)) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, *total};
}

} // namespace vidmora
