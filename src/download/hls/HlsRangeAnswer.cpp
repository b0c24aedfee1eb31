#include "download/hls/HlsRangeAnswer.h"

#include "download/hls/HlsRangeRefused.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace vidmora {
namespace {

std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

struct NamedBytes {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1; // "*": not given
};

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*"; nothing for any other form.
std::optional<NamedBytes> ParseContentRange(std::string_view text) {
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
    const auto first = Number(text.substr(0, dash));
    const auto last = Number(text.substr(dash + 1, slash - dash - 1));
    const std::string_view totalText = text.substr(slash + 1);
    const auto total = totalText == "*" ? std::optional<std::int64_t>(-1) : Number(totalText);
    if (!first || !last || !total || *first > *last || (*total >= 0 && *last >= *total)) {
        return std::nullopt;
    }
    return NamedBytes{*first, *last, *total};
}

std::string Bytes(std::int64_t first, std::int64_t last) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

HlsRangePart JudgeHlsRangeAnswer(const HlsByteRange& asked, std::int64_t knownTotal, int status,
                                 const std::string& contentRange, std::size_t bodySize) {
    const std::int64_t end = asked.offset + asked.length;
    const auto size = static_cast<std::int64_t>(bodySize);
    const std::string wanted = Bytes(asked.offset, end - 1);
    if (status == 200) {
        if (size < end) {
            throw HlsRangeRefused("the server sent the whole file of " + std::to_string(size) +
                                  " bytes instead of " + wanted + ", which it does not hold");
        }
        if (knownTotal >= 0 && size != knownTotal) {
            throw HlsRangeRefused("the server sent a whole file of " + std::to_string(size) +
                                  " bytes where it had given " + std::to_string(knownTotal));
        }
        return {static_cast<std::size_t>(asked.offset), static_cast<std::size_t>(asked.length),
                size};
    }
    if (status != 206) {
        throw HlsRangeRefused("the server answered " + std::to_string(status) +
                              " to a request for " + wanted);
    }
    const auto named = ParseContentRange(contentRange);
    const std::string answered = "the server's answer to a request for " + wanted +
                                 " (Content-Range \"" + contentRange + "\")";
    if (!named) {
        throw HlsRangeRefused(answered + " names no bytes");
    }
    if (named->first != asked.offset || named->last >= end) {
        throw HlsRangeRefused(answered + " holds other bytes");
    }
    if (knownTotal >= 0 && named->total >= 0 && named->total != knownTotal) {
        throw HlsRangeRefused(answered + " gives another full size than " +
                              std::to_string(knownTotal));
    }
    if (named->total >= 0 && named->total < end) {
        throw HlsRangeRefused(answered + " says the file ends before the last byte asked for");
    }
    if (size != named->last - named->first + 1) {
        throw HlsRangeRefused(answered + " came with " + std::to_string(size) + " bytes");
    }
    return {0, bodySize, named->total};
}

} // namespace vidmora
