#pragma once

#include "intake/HlsHeld.h"
#include "intake/TItem.h"

#include <optional>

namespace vidmora {

// What an earlier run of the playlist entry `item` left of its stream: the whole pieces its
// temporary file holds, trusted only while the file is still there and at least as long as
// those pieces (bytes past them are a piece cut short, which the next run cuts off).
std::optional<HlsHeld> HlsKeptPart(const TItem& item);

} // namespace vidmora
