#pragma once

#include <cstdint>

namespace vidmora {

// The bytes of a file from `begin` up to, not including, `end`.
struct ByteRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    std::int64_t size() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

} // namespace vidmora
