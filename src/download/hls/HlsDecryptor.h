#pragma once

#include "download/hls/HlsPlaylist.h"

#include <string>

namespace vidmora {

// Decrypts one AES-128 segment or init section: AES-128-CBC with PKCS7 padding, as HLS
// encrypts whole segments. Throws HlsError when the data is not a whole number of blocks
// or the padding is wrong (a wrong key shows this way).
std::string DecryptHlsAes128(const std::string& data, const HlsAesBlock& key,
                             const HlsAesBlock& iv);

// The IV of a segment whose key names none: its media sequence number as a 128-bit
// big-endian number.
HlsAesBlock HlsIvFromSequence(std::int64_t sequence);

} // namespace vidmora
