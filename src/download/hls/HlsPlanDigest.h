#pragma once

#include "download/hls/HlsDownloadPlan.h"

#include <string>
#include <vector>

namespace vidmora {

// A digest (SHA-256, in hex) of what decides the bytes of a stream: the address, byte range,
// encryption (method, key address, IV) and kind of each piece, in order. Two fetches of a
// playlist give the same digest exactly when their streams are put together the same way,
// so a file that holds the first pieces of one may be continued with the other.
std::string HlsPlanDigest(const std::vector<HlsPiece>& pieces);

} // namespace vidmora
