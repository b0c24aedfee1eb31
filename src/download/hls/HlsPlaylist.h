#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vidmora {

// A sub-range of a resource: `length` bytes from `offset`.
struct HlsByteRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    bool operator==(const HlsByteRange&) const = default;
};

enum class HlsKeyMethod { None, Aes128, Unsupported };

using HlsAesBlock = std::array<std::uint8_t, 16>;

// The encryption in force for a segment (the last EXT-X-KEY before it).
struct HlsKey {
    HlsKeyMethod method = HlsKeyMethod::None;
    std::string methodName = "NONE"; // as written in the playlist, for messages
    std::string uri;                 // resolved address of the key
    std::optional<HlsAesBlock> iv;   // none: the segment's media sequence number is the IV
    bool operator==(const HlsKey&) const = default;
};

// The Media Initialization Section (EXT-X-MAP) that segments after it need in front.
struct HlsInitSection {
    std::string uri; // resolved
    std::optional<HlsByteRange> range;
    HlsKey key; // the key in force where the EXT-X-MAP stands
    bool operator==(const HlsInitSection&) const = default;
};

struct HlsSegment {
    std::string uri; // resolved
    double duration = 0;
    std::int64_t sequence = 0; // media sequence number
    std::optional<HlsByteRange> range;
    HlsKey key;
    std::optional<HlsInitSection> initSection;
};

// A playlist as read: a master playlist lists stream variants, a media playlist segments.
struct HlsPlaylist {
    bool isMaster = false;
    std::vector<std::string> variants; // master: EXT-X-STREAM-INF addresses, resolved, in order
    std::int64_t mediaSequence = 0;
    bool endList = false; // false: a live playlist that may still grow
    std::vector<HlsSegment> segments;
};

// Reads a playlist fetched from `playlistUrl` (its final address after redirects), against
// which every relative address in it is resolved. Throws HlsError when the text is no
// playlist or is malformed.
HlsPlaylist ParseHlsPlaylist(const std::string& text, const std::string& playlistUrl);

// Reads an EXT-X-KEY IV attribute ("0x" and up to 32 hexadecimal digits). Throws HlsError.
HlsAesBlock ParseHlsIv(const std::string& text);

} // namespace vidmora
