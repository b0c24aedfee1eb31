/*
 * Cuts every byte from 0 to 32 off both ends of a text; bytes from 0x80 up, as in UTF-8, stay.
 */
#include "intake/Trim.h"

#include <algorithm>

namespace vidmora {

namespace {

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string TrimLowCodes(std::string_view text) {
    const auto first = std::ranges::find_if_not(text, IsBlankOrControl);
    // Empty or all-blank text gives an empty string.
    if (first == text.end()) {
        return {};
    }
    // last.base() points one past the final byte kept.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl);
    return std::string(first, last.base());
}

} // namespace vidmora
