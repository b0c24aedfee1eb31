/*
 * Splits pasted text into distinct link-like words in one left-to-right scan, and counts the words
 * it drops. While scanning, words are views into the caller's text; only kept links are copied
 * into strings.
 */
#include "intake/SplitLinks.h"

#include <unordered_set>

namespace vidmora {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Only the word's ASCII capitals are lowered, so prefix must be passed in lower case.
bool startsWithNoCase(std::string_view word, std::string_view prefix) {
    if (word.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool looksLikeLink(std::string_view word) {
    return startsWithNoCase(word, "http://") || startsWithNoCase(word, "https://") ||
           startsWithNoCase(word, "www.");
}

} // namespace

SplitLinksResult SplitLinks(std::string_view text, std::size_t mostLinks, std::size_t longestLink) {
    SplitLinksResult result;
    std::unordered_set<std::string_view> seen;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        const std::string_view word = text.substr(start, i - start);
        // Words that don't look like links are dropped without being counted.
        if (word.empty() || !looksLikeLink(word)) {
            continue;
        }
        // Length is tested first: an overlong word counts as left and is never added to seen. Once
        // the cap is reached, every later link-like word counts as left, repeats included.
        if (word.size() > longestLink || result.links.size() >= mostLinks) {
            ++result.left;
        } else if (!seen.insert(word).second) {
            ++result.repeated;
        } else {
            result.links.emplace_back(word);
        }
    }
    return result;
}

} // namespace vidmora
