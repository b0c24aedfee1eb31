#pragma once

#include <cstddef>
#include <string>

namespace vidmora::demosite {

// A stream of any length made on the fly for throughput benchmarks: the byte at offset o
// is o modulo 251, so a reader can check every byte without a copy to compare with.
class PatternStream {
public:
    PatternStream();
    // Hands out up to `wanted` bytes starting at `offset` as one contiguous piece.
    std::string_view piece(size_t offset, size_t wanted) const;

private:
    std::string block_;
};

} // namespace vidmora::demosite
