/*
 * Folds only the ASCII letters, and searches in any case by comparing both sides through
 * ToUpperAscii, so every other byte must match exactly.
 */
#include "intake/AsciiCase.h"

#include <algorithm>

namespace vidmora {

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = ToUpperAscii(c);
    }
    return upper;
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::size_t FindAnyCase(std::string_view text, std::string_view piece, std::size_t from) {
    // `from` may equal the text's size; only a start past the end gives npos.
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const auto sameLetter = [](char a, char b) { return ToUpperAscii(a) == ToUpperAscii(b); };
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                   piece.begin(), piece.end(), sameLetter);
    // std::search returns the start of the range for an empty piece, so an empty piece is found at
    // `from`, even when `from` equals the size and the result is the end.
    if (found == text.end() && !piece.empty()) {
        return std::string_view::npos;
    }
    return static_cast<std::size_t>(found - text.begin());
}

bool ContainsAnyCase(std::string_view text, std::string_view piece) {
    return FindAnyCase(text, piece) != std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view piece, LetterCase letterCase) {
    // Exact uses plain find, so letter case must match byte for byte.
    return letterCase == LetterCase::Any ? ContainsAnyCase(text, piece)
                                         : text.find(piece) != std::string_view::npos;
}

} // namespace vidmora
