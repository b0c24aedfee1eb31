#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vidmora {

// An address beyond kMaxAddressBytes, in or out of ResolveUrl.
class AddressTooLong : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Far longer than any real address; a longer one only serves to make every address
// resolved against it take as much memory.
inline constexpr std::size_t kMaxAddressBytes = 8 * 1024;

// Resolves `reference` (absolute or relative) against the absolute address `base` the way
// a browser does (RFC 3986, section 5.2), including the removal of "." and ".." segments.
// Playlists name their segments, keys and init sections relative to their own address.
// Throws AddressTooLong when `base`, `reference` or the result is longer than
// kMaxAddressBytes.
std::string ResolveUrl(const std::string& base, const std::string& reference);

} // namespace vidmora
