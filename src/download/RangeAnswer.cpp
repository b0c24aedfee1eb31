#include "download/RangeAnswer.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace vidmora {

namespace {

std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1; // -1: "*", the server did not say
};

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*"; nothing for any other form.
std::optional<ContentRange> parseContentRange(std::string_view text) {
    constexpr std::string_view prefix = "bytes ";
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    text.remove_prefix(prefix.size());
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = number(text.substr(0, dash));
    const auto last = number(text.substr(dash + 1, slash - dash - 1));
    const std::string_view totalText = text.substr(slash + 1);
    const auto total = totalText == "*" ? std::optional<std::int64_t>(-1) : number(totalText);
    if (!first || !last || !total || *first > *last || (*total >= 0 && *last >= *total)) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, *total};
}

} // namespace

RangeAnswer JudgeRangeAnswer(std::int64_t held, std::int64_t askedLast, std::int64_t knownTotal,
                             int status, const std::string& contentRange, std::int64_t announced) {
    if (status == 200) {
        const std::int64_t size = announced >= 0 ? announced : -1;
        return {RangeAnswer::Use::Restart, size, size};
    }
    if (status != 206) {
        return {};
    }
    const auto range = parseContentRange(contentRange);
    if (!range || range->first != held || (askedLast >= 0 && range->last > askedLast) ||
        (announced >= 0 && announced != range->last - range->first + 1)) {
        return {};
    }
    // An unknown full size is filled in from what was learnt before, never guessed.
    const std::int64_t total = range->total >= 0 ? range->total : knownTotal;
    if (total < 0 || range->last >= total || (knownTotal >= 0 && total != knownTotal)) {
        return {};
    }
    return {RangeAnswer::Use::Append, total, range->last + 1};
}

std::int64_t ContentRangeTotal(const std::string& contentRange) {
    const auto range = parseContentRange(contentRange);
    return range ? range->total : -1;
}

std::int64_t UnsatisfiedRangeTotal(const std::string& contentRange) {
    constexpr std::string_view prefix = "bytes */";
    if (!contentRange.starts_with(prefix)) {
        return -1;
    }
    return number(std::string_view(contentRange).substr(prefix.size())).value_or(-1);
}

} // namespace vidmora
