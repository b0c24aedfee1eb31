#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vidmora {

// The bytes a 206 answer says it carries, from its Content-Range header.
struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1; // -1: "*", the server did not say
};

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*", with FIRST <= LAST < TOTAL; nothing for
// any other form.
std::optional<ContentRange> ParseContentRange(std::string_view text);

// A whole number of at least 0 written in decimal digits and nothing else.
std::optional<std::int64_t> ParseByteCount(std::string_view text);

} // namespace vidmora
