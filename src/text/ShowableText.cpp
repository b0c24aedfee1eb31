/*
 * Cuts a text to a byte limit and replaces control codes with '?'. The cut happens before the
 * control scan, so the scan only sees the bytes that are kept.
 */
#include "text/ShowableText.h"

#include <algorithm>

namespace vidmora {
namespace {

bool isControl(unsigned char c) {
    return c < 32 || c == 127;
}

// U+0080..U+009F in UTF-8: 0xC2 followed by 0x80..0x9F. A terminal may take U+009B for
// the escape that starts a control sequence.
bool isC1At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string ShowableText(std::string_view text, std::size_t maxBytes) {
    constexpr std::string_view kCutMark = "...";
    // Held to at least 3, so the cut mark fits and the subtraction below cannot wrap. With 3, any
    // longer text becomes just "...".
    maxBytes = std::max(maxBytes, kCutMark.size());
    bool cut = false;
    if (text.size() > maxBytes) {
        std::size_t end = maxBytes - kCutMark.size();
        // text[end] is the first byte dropped. While it is a continuation byte, the end moves
        // back, so a split character is dropped whole.
        while (end > 0 && isContinuationByte(text[end])) {
            --end;
        }
        text = text.substr(0, end);
        cut = true;
    }
    std::string shown;
    shown.reserve(text.size() + kCutMark.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both bytes of a C1 code become a single '?'.
        if (isC1At(text, i)) {
            shown += '?';
            ++i;
        } else if (isControl(static_cast<unsigned char>(text[i]))) {
            shown += '?';
        } else {
            shown += text[i];
        }
    }
    if (cut) {
        shown += kCutMark;
    }
    return shown;
}

} // namespace vidmora
