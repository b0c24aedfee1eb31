#pragma once

#include <cstddef>

namespace vidmora {

// How much of an HLS stream is held in memory at most. Each is far above what a real
// stream needs, and low enough that a server cannot make the download take memory that
// grows with what it chooses to send.
struct HlsLimits {
    // A playlist text; a ten-hour stream of two-second segments needs about 2 MiB.
    static constexpr std::size_t kPlaylistBytes = 8 * 1024 * 1024;
    // One segment or init section, held whole until it is written in order; a real segment
    // is a few seconds of video, a few MiB even at 4K.
    static constexpr std::size_t kSegmentBytes = 32 * 1024 * 1024;
    // An AES-128 key is 16 bytes; a longer answer is refused at its 17th byte.
    static constexpr std::size_t kKeyBytes = 16;
    static constexpr std::size_t kVariants = 1000;
    static constexpr std::size_t kSegments = 100000;
    // All the addresses a media playlist resolves to (segments, keys, init sections)
    // together: each segment carries copies of them.
    static constexpr std::size_t kAddressBytes = 32 * 1024 * 1024;
};

} // namespace vidmora
