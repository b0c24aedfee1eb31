/*
 * Splits text at each separator by scanning left to right with find, and keeps every piece, empty
 * ones included.
 */
#include "text/SplitToList.h"

namespace vidmora {

std::vector<std::string> SplitToList(std::string_view separator, std::string_view text) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) {
            pieces.emplace_back(text.substr(pos));
            return pieces;
        }
        pieces.emplace_back(text.substr(pos, hit - pos));
        // Skip the whole separator: "a,,b" on "," gives "a", then "" (pos 2 finds a hit at 2),
        // then "b".
        pos = hit + separator.size();
    }
}

} // namespace vidmora
