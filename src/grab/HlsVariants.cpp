/*
 * Reads an HLS master playlist fetched from an address. UrlBase cuts the address into pieces with
 * AddressPieces and joins all but the last into a base; StreamVariants cuts the playlist with
 * Lines and puts that base before the line after each variant tag.
 */
#include "grab/HlsVariants.h"

#include "grab/GrabLimits.h"
#include "intake/AsciiCase.h"

#include <vector>

namespace vidmora {

namespace {

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Cuts an address at "/", carriage return and line feed, keeping quoted stretches whole
// and dropping empty pieces.
std::vector<std::string> AddressPieces(std::string_view address) {
    std::vector<std::string> pieces;
    std::string piece;
    // Holds the quote that opened the current stretch, 0 outside one; e.g. a/"b/c"/d gives a,
    // "b/c" and d.
    char openQuote = 0;
    for (const char c : address) {
        if (openQuote != 0) {
            piece += c;
            if (c == openQuote) {
                openQuote = 0;
            }
        } else if (c == '/' || IsLineBreak(c)) {
            if (!piece.empty()) {
                pieces.push_back(std::move(piece));
                piece.clear();
            }
        } else {
            piece += c;
            if (c == '"' || c == '\'') {
                openQuote = c;
            }
        }
    }
    if (!piece.empty()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Cuts a text into lines at "\r\n", "\r" or "\n"; a break at the very end adds no line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsLineBreak(text[end])) {
            ++end;
        }
        lines.push_back(text.substr(start, end - start));
        // "\r\n" counts as one break. E.g. "a\r\n\nb" gives "a", "" and "b"; a lone break at the
        // end sets start to the size and ends the loop.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string UrlBase(std::string_view address) {
    const std::vector<std::string> pieces = AddressPieces(address);
    // An address with no "/" has no base.
    if (pieces.size() < 2) {
        return {};
    }
    std::string base;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        base += pieces[i];
        base += '/';
    }
    constexpr std::string_view kBrokenScheme = "https:/";
    if (const auto at = FindAnyCase(base, kBrokenScheme); at != std::string::npos) {
        base.replace(at, kBrokenScheme.size(), "https://");
    }
    return base;
}

std::string StreamVariants(std::string_view playlist, std::string_view base) {
    const std::vector<std::string_view> lines = Lines(playlist);
    std::string variants;
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!ContainsAnyCase(lines[i], "#EXT-X-STREAM-INF")) {
            continue;
        }
        // A tag on the last line has no address to take.
        if (i + 1 == lines.size()) {
            throw StreamVariantsError("Playlist ends with a variant tag without an address (line " +
                                      std::to_string(i + 1) + ")");
        }
        // Counted before the check, so the 1000th variant is kept and the 1001st throws.
        if (++count > GrabLimits::kVariants) {
            throw GrabLimitError("the playlist lists more than " +
                                 std::to_string(GrabLimits::kVariants) + " stream variants");
        }
        variants.append(base);
        // The next line is taken as it stands, even if blank or another tag.
        variants.append(lines[i + 1]);
        variants.append("\r\n");
    }
    return variants;
}

} // namespace vidmora
