#pragma once

#include "download/hls/HlsPlaylist.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vidmora {

// Where the asked bytes lie in the body of an answer to a byte-range request.
struct HlsRangePart {
    std::size_t from = 0;    // offset in the body
    std::size_t length = 0;  // bytes of the asked range, from its first on
    std::int64_t total = -1; // the resource's full size as the answer gave it; -1: not given
};

// Judges the answer to a request for `asked` of a resource whose full size is `knownTotal`
// (-1: not known yet), by the rules of a direct stream's ranges. A 206 must name in its
// Content-Range the first byte asked for and no byte past the last, carry exactly the bytes
// it names, and give the known full size; it may end early (the rest is asked for again). A
// 200 is the whole resource: the asked bytes are cut from it when it holds them all and has
// the known full size. Anything else throws HlsRangeRefused with the reason.
HlsRangePart JudgeHlsRangeAnswer(const HlsByteRange& asked, std::int64_t knownTotal, int status,
                                 const std::string& contentRange, std::size_t bodySize);

} // namespace vidmora
