#pragma once

#include <array>
#include <string>

namespace vidmora::demosite {

using AesBlock = std::array<unsigned char, 16>;

// AES-128-CBC with PKCS#7 padding, as HLS's METHOD=AES-128 asks for.
std::string encryptAes128Cbc(const std::string& plain, const AesBlock& key, const AesBlock& iv);

// The IV HLS uses when the key tag has none: the media sequence number, big-endian.
AesBlock ivFromSequence(unsigned long long sequence);

} // namespace vidmora::demosite
