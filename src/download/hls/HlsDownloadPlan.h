#pragma once

#include "download/hls/HlsPlaylist.h"

#include <optional>
#include <string>
#include <vector>

namespace vidmora {

// One resource to fetch and write, in the order the stream needs them: a media segment,
// or an init section written before the first segment that needs it.
struct HlsPiece {
    std::string uri;
    std::optional<HlsByteRange> range;
    HlsKey key;
    HlsAesBlock iv{};         // meaningful when the key is AES-128
    bool initSection = false; // false: a media segment
    std::string label;        // "segment 12 (https://...)", for messages
};

// Turns a media playlist into the pieces to write: an init section each time the map
// changes, then each segment. Throws HlsError for a stream that is refused: one that may
// still grow (no EXT-X-ENDLIST), one without segments, or one encrypted other than with
// AES-128 (SAMPLE-AES, key systems).
std::vector<HlsPiece> PlanHlsPieces(const HlsPlaylist& playlist);

} // namespace vidmora
