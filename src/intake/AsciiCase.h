#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vidmora {

// Letter-case helpers that fold only the ASCII letters a-z and A-Z. Every other byte,
// including each byte of a multi-byte UTF-8 character, is compared as it is, so a
// search in any case can never match part of a non-ASCII character.

// How a text search treats letter case: exactly as written, or ignoring ASCII case.
enum class LetterCase { Exact, Any };

char ToUpperAscii(char c);
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

// The position of the first occurrence of `piece` in `text` at or after `from`, letters
// compared without regard to ASCII case; std::string_view::npos when there is none.
// An empty piece is found at `from` (when `from` is inside the text).
std::size_t FindAnyCase(std::string_view text, std::string_view piece, std::size_t from = 0);

bool ContainsAnyCase(std::string_view text, std::string_view piece);

bool Contains(std::string_view text, std::string_view piece, LetterCase letterCase);

} // namespace vidmora
