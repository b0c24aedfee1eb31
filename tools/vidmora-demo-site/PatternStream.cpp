#include "PatternStream.h"

#include <algorithm>

namespace vidmora::demosite {

namespace {
// A multiple of 251 near 1 MiB: large writes keep the server out of the way of a benchmark.
const size_t blockSize = 251 * 4177;
} // namespace

PatternStream::PatternStream() : block_(blockSize, '\0') {
    for (size_t i = 0; i < blockSize; ++i) {
        block_[i] = static_cast<char>(i % 251);
    }
}

std::string_view PatternStream::piece(size_t offset, size_t wanted) const {
    const size_t start = offset % blockSize;
    return std::string_view(block_).substr(start, std::min(wanted, blockSize - start));
}

} // namespace vidmora::demosite
