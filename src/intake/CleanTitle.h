#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// Makes a decoded title fit for use as a file name: removes every control code (below 32,
// and DEL), '"', '*', '-', '/', ':', '?', '\', '|' (nothing else: '<' and '>' stay, and no
// character above code 255 is touched, so a multi-byte UTF-8 character is never cut),
// then every "youtube" in any letter case, then leading and trailing characters of code
// 32 or less. Blanks around a removed character stay where they were.
std::string CleanTitle(std::string_view title);

} // namespace vidmora
