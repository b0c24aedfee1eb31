/*
 * Splits an HLS attribute list into a name-to-value map in one left-to-right pass. get then looks
 * names up in that map.
 */
#include "download/hls/HlsAttributeList.h"

#include "download/hls/HlsError.h"

namespace vidmora {

HlsAttributeList::HlsAttributeList(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Only blanks before a name are skipped. Blanks after it are trimmed below.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
            ++pos;
        }
        auto equals = text.find('=', pos);
        // Text left after the last comma must hold an '='. For example, "A=1,B" throws, while
        // "A=1," ends cleanly.
        if (equals == std::string::npos) {
            throw HlsError("malformed attribute list: " + text);
        }
        std::string name = text.substr(pos, equals - pos);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
            name.pop_back();
        }
        pos = equals + 1;
        std::string value;
        if (pos < text.size() && text[pos] == '"') {
            // A quoted value ends at the next quote, with no escapes. Anything between that quote
            // and the next comma is dropped. "CODECS=\"avc1,mp4a\"" gives avc1,mp4a.
            auto close = text.find('"', pos + 1);
            if (close == std::string::npos) {
                throw HlsError("unterminated quoted string in attribute list: " + text);
            }
            value = text.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            auto comma = text.find(',', pos);
            pos = comma == std::string::npos ? text.size() : comma + 1;
        } else {
            auto comma = text.find(',', pos);
            value = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.pop_back();
            }
            pos = comma == std::string::npos ? text.size() : comma + 1;
        }
        // A repeated name keeps its last value. An empty name, as in "=x", is stored under "".
        values_[name] = value;
    }
}

std::optional<std::string> HlsAttributeList::get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace vidmora
