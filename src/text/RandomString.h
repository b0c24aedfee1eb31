#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// One random character per pattern character, read as a digit d: 4 adds the digits,
// 2 the lower-case letters, 1 the upper-case letters ("2" lower case, "3" letters of
// either case, "7".."9" digits and letters). A 0 or a character that is not a digit
// draws from digits and letters as well, so the result always has the pattern's length
// and is usable in a file name. Safe to call from any thread; calls never repeat each
// other because one generator, seeded once from the system's entropy, serves them all.
std::string RandomString(std::string_view expr);

} // namespace vidmora
