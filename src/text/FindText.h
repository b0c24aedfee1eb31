#pragma once

#include <cstddef>
#include <string_view>

namespace vidmora {

// The first position at or after `from` where `pattern` occurs in `text`; npos when it
// does not. Unlike std::string_view::find, it takes time in proportion to the lengths of
// the two texts whatever they hold, so a page cannot make a search cost its size squared.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from = 0);

} // namespace vidmora
