#pragma once

#include "intake/ByteRange.h"
#include <cstdint>

#include <string>
#include <vector>

namespace vidmora {

// What a download knows of its temporary file: the bytes it holds, the file's full size as
// the server gave it (-1: not known) and the server's validator of that version (its ETag,
// else its Last-Modified date; empty: none), which a continuation sends as If-Range.
struct PartialFile {
    std::int64_t held = 0;
    std::int64_t total = -1;
    std::string validator;
    // The last answer showed that the server serves ranges (Accept-Ranges: bytes, or a 206).
    bool acceptsRanges = false;
    // The ranges still missing from a file fetched over several connections, in order; then
    // `held` counts the bytes outside them. Empty: the file holds [0, held).
    std::vector<ByteRange> missing;
};

} // namespace vidmora
