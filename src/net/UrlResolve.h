#pragma once

#include <string>

namespace vidmora {

// Resolves `reference` (absolute or relative) against the absolute address `base` the way
// a browser does (RFC 3986, section 5.2), including the removal of "." and ".." segments.
// Playlists name their segments, keys and init sections relative to their own address.
std::string ResolveUrl(const std::string& base, const std::string& reference);

} // namespace vidmora
