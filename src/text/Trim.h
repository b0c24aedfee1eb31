#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// `text` without its leading and trailing characters of code 32 or less (blanks, tabs,
// line breaks and other control characters). Bytes of multi-byte UTF-8 characters are
// above 127 and always stay.
std::string TrimLowCodes(std::string_view text);

// The same, as a view into `text`.
std::string_view TrimLowCodesView(std::string_view text);

} // namespace vidmora
