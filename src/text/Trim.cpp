/*
 * Trims bytes of code 32 or below off both ends by narrowing a view. The string version copies
 * that view.
 */
#include "text/Trim.h"

namespace vidmora {
namespace {

bool isLowCode(char c) {
    // The cast comes first, because a signed char above 127 would be negative and would count as
    // low.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string_view TrimLowCodesView(std::string_view text) {
    while (!text.empty() && isLowCode(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isLowCode(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string TrimLowCodes(std::string_view text) {
    return std::string(TrimLowCodesView(text));
}

} // namespace vidmora
