#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

using TDynStringArray = std::vector<std::string>;

// Cuts `text` at every `separator`. A separator at the very end gives no empty last
// piece; with limit > 0 the last piece keeps the rest of the text, separators included;
// a negative limit or an empty text gives nothing. The text ends at its first NUL.
TDynStringArray explode(std::string_view separator, std::string_view text, int limit = 0);

} // namespace vidmora
