#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vidmora {

// The longest text that a message quoting a server shows; a status line or playlist line
// can be far longer, and a box or terminal full of it helps nobody.
inline constexpr std::size_t kMaxShownBytes = 2048;

// `text`, which may quote a server (a status line, an address, a playlist or converter
// line), made safe to show in a box, a tool tip or a terminal: every control code (below
// 32, DEL, and the C1 codes U+0080..U+009F) becomes "?", so that no escape sequence
// reaches a terminal and no line break fakes a line of our own, and a text longer than
// kMaxShownBytes is cut (at a UTF-8 character boundary) and ends in "...". A text that is
// to be shown within words of our own may be held to a smaller `maxBytes`, so that those
// words survive the cut of the whole.
std::string ShowableText(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

} // namespace vidmora
