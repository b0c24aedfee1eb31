#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// Cuts `text` at every `separator` and keeps every piece, empty ones included: a
// leading or trailing separator gives an empty first or last piece, an empty text one
// empty piece, an empty separator the whole text.
std::vector<std::string> SplitToList(std::string_view separator, std::string_view text);

} // namespace vidmora
