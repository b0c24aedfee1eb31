#pragma once

#include "download/PartialFile.h"
#include "intake/TItem.h"

#include <optional>

namespace vidmora {

// What an earlier run of `item` left of a direct stream, when its temporary file is still
// there: the bytes held and what the server said of them. A map of missing ranges holds
// only while the file still reaches its last byte in place; otherwise only the bytes from
// the start up to the first gap count.
std::optional<PartialFile> KeptPart(const TItem& item);

} // namespace vidmora
