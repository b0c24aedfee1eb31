#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// The links in a text that may hold several: words separated by blanks or line breaks that
// begin with "http://", "https://" or "www." (any case), each once, in order. At most
// `mostLinks` are taken and a word longer than `longestLink` is passed over; one pass over the
// text, whatever it holds.
struct SplitLinksResult {
    std::vector<std::string> links;
    std::size_t repeated = 0; // words that repeated an earlier link
    std::size_t left = 0;     // links past the cap, and words too long to be a link
};

inline constexpr std::size_t kMostLinksAtOnce = 1000;
inline constexpr std::size_t kLongestLink = 8192;

SplitLinksResult SplitLinks(std::string_view text, std::size_t mostLinks = kMostLinksAtOnce,
                            std::size_t longestLink = kLongestLink);

} // namespace vidmora
