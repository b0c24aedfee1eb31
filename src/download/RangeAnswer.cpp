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
    std::int64_t total = 0;
};

// "bytes FIRST-LAST/TOTAL"; nothing for any other form.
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
    const auto total = number(text.substr(slash + 1));
    if (!first || !last || !total || *first > *last || *last >= *total) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, *total};
}

} // namespace

RangeAnswer JudgeRangeAnswer(std::int64_t held, std::int64_t knownTotal, int status,
                             const std::string& contentRange, std::int64_t announced) {
    if (status == 200) {
        return {RangeAnswer::Use::Restart, announced >= 0 ? announced : -1};
    }
    if (status != 206) {
        return {};
    }
    const auto range = parseContentRange(contentRange);
    if (!range || range->first != held || range->last != range->total - 1 ||
        (knownTotal >= 0 && range->total != knownTotal) ||
        (announced >= 0 && announced != range->last - range->first + 1)) {
        return {};
    }
    return {RangeAnswer::Use::Append, range->total};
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
