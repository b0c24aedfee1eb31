#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// The "contentUrl" of the first VideoObject in a JSON-LD block (an object, an array or an
// "@graph", nested at most 32 deep), as written; empty when there is none or the block is
// no JSON. Blocks over 1 MiB, or nested deeper than 64, are not read.
std::string JsonLdVideoAddress(std::string_view block);

} // namespace vidmora
