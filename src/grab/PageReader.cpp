#include "grab/PageReader.h"

#include "grab/GrabLimits.h"
#include "net/UrlResolve.h"
#include "text/FindText.h"
#include "text/SplitToList.h"
#include "text/Trim.h"

namespace vidmora {
namespace {

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

void eraseAll(std::string& text, std::string_view piece) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(piece, pos)) != std::string::npos;) {
        result.append(text, pos, hit - pos);
        pos = hit + piece.size();
    }
    result.append(text, pos, std::string::npos);
    text = std::move(result);
}

} // namespace

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
    const std::size_t from = text.find(start);
    if (from == std::string_view::npos) {
        return {};
    }
    const std::size_t begin = from + start.size();
    const std::size_t to = text.find(end, begin);
    if (to == std::string_view::npos) {
        return {};
    }
    return TrimLowCodes(text.substr(begin, to - begin));
}

std::vector<std::string> QualityList(std::string_view page) {
    const std::string section = TextBetween(page, "\"mediaDefinitions\":[", "]");
    constexpr std::string_view marker = "\"quality\":\"";
    std::vector<std::string> qualities;
    std::size_t pos = 0;
    for (std::size_t hit; qualities.size() < GrabLimits::kQualities &&
                          (hit = section.find(marker, pos)) != std::string::npos;) {
        const std::size_t begin = hit + marker.size();
        const std::size_t quote = section.find('"', begin);
        if (quote == std::string::npos) {
            break;
        }
        qualities.push_back(TrimLowCodes(std::string_view(section).substr(begin, quote - begin)));
        pos = quote;
    }
    return qualities;
}

namespace {

int firstOf(const std::vector<std::string>& qualities, std::initializer_list<const char*> wanted) {
    for (const char* quality : wanted) {
        for (std::size_t i = 0; i < qualities.size(); ++i) {
            if (qualities[i] == quality) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

} // namespace

int StandardIndex(const std::vector<std::string>& qualities) {
    const int index = firstOf(qualities, {"480", "240", "180"});
    return index < 0 ? 0 : index;
}

int HighQualityIndex(const std::vector<std::string>& qualities) {
    return firstOf(qualities, {"720", "1080"});
}

std::string RemoveComments(std::string_view expression) {
    std::string result;
    result.reserve(expression.size());
    // The end of the line the scan is on, found once per line: a line of many comments
    // must not be walked to its end for each of them.
    std::size_t lineEnd = 0;
    // Once no "*/" closes before the end of the current line, no later "/*" on that
    // line can close either; remembering it keeps the scan linear.
    std::size_t openLineEnd = std::string_view::npos;
    std::size_t i = 0;
    while (i < expression.size()) {
        if (expression.compare(i, 2, "/*") == 0 &&
            (openLineEnd == std::string_view::npos || i >= openLineEnd)) {
            if (lineEnd < i + 2) {
                lineEnd = i + 2;
                while (lineEnd < expression.size() && !isLineBreak(expression[lineEnd])) {
                    ++lineEnd;
                }
            }
            const std::size_t close = expression.substr(0, lineEnd).find("*/", i + 2);
            if (close != std::string_view::npos) {
                i = close + 2;
                continue;
            }
            openLineEnd = lineEnd;
        }
        if (openLineEnd != std::string_view::npos && i >= openLineEnd) {
            openLineEnd = std::string_view::npos;
        }
        result += expression[i];
        ++i;
    }
    return result;
}

std::string MediaAddress(std::string_view page, int index, std::stop_token stop) {
    const std::string name = "var media_" + std::to_string(index) + "=";
    std::string expression;
    if (const std::size_t at = page.find(name); at != std::string_view::npos) {
        const std::size_t begin = at + name.size();
        if (const std::size_t end = page.find(';', begin); end != std::string_view::npos) {
            expression = TrimLowCodes(page.substr(begin, end - begin));
        }
    }
    expression = RemoveComments(expression);

    // Each piece is looked up in the whole page; a real expression joins a handful, so a
    // page naming thousands is cut short rather than costing time that grows with the
    // square of its size. What is left is looked at by the stop between two look-ups.
    int looked = 0;
    std::string address;
    for (const std::string& rawPiece : SplitToList("+", expression)) {
        const std::string piece = TrimLowCodes(rawPiece);
        if (piece.empty()) {
            continue;
        }
        if (++looked > GrabLimits::kMediaPieces || stop.stop_requested()) {
            break;
        }
        const std::size_t at = FindText(page, piece + "=");
        if (at == std::string_view::npos) {
            continue;
        }
        const std::size_t open = page.find('"', at);
        if (open == std::string_view::npos) {
            continue;
        }
        const std::size_t close = page.find("\";", open + 1);
        if (close == std::string_view::npos) {
            continue;
        }
        address += TrimLowCodes(page.substr(open + 1, close - open - 1));
        if (address.size() > kMaxAddressBytes) {
            throw GrabLimitError("the media address of the page is longer than 8 KiB");
        }
    }
    eraseAll(address, "\" + \"");
    return address;
}

} // namespace vidmora
