/*
 * Splits text at a separator with an optional cap on the piece count. The text is first cut at its
 * first NUL.
 */
#include "text/_implodeexplode.h"

namespace vidmora {

TDynStringArray explode(std::string_view separator, std::string_view text, int limit) {
    TDynStringArray result;
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    if (text.empty() || limit < 0) {
        return result;
    }
    if (separator.empty()) {
        result.emplace_back(text);
        return result;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Once limit - 1 pieces are kept, no more searching happens. With limit 2, "a,b,c" gives
        // "a" and then "b,c" uncut; limit 0 means no cap. The loop stops at pos == size, so "a,"
        // gives only "a".
        const bool lastAllowed = limit > 0 && result.size() == static_cast<std::size_t>(limit - 1);
        const std::size_t hit = lastAllowed ? std::string_view::npos : text.find(separator, pos);
        if (hit == std::string_view::npos) {
            result.emplace_back(text.substr(pos));
            break;
        }
        result.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    return result;
}

} // namespace vidmora
