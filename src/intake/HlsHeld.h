#pragma once

#include <cstdint>
#include <string>

namespace vidmora {

// What a download's temporary file holds of an HLS stream: the first `pieces` pieces of the
// stream (init sections and segments in the order they are written) whole, `bytes` long in
// all, of the media playlist whose digest is `digest`. A run continues such a file only for a
// playlist with the same digest. Empty digest: nothing is held.
struct HlsHeld {
    std::string digest;
    std::int32_t pieces = 0;
    std::int64_t bytes = 0;

    bool operator==(const HlsHeld&) const = default;
};

} // namespace vidmora
