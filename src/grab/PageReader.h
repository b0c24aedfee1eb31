#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// Plain substring reading of a video page, between fixed markers, as the page is built.

// The text after the first `start` up to the first `end` after it, trimmed; empty when
// either marker is missing.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);

// The qualities of the page's "mediaDefinitions" list, in page order; the first
// GrabLimits::kQualities of a longer one.
std::vector<std::string> QualityList(std::string_view page);

// Position of the first "480", else "240", else "180"; 0 when none.
int StandardIndex(const std::vector<std::string>& qualities);

// Position of the first "720", else "1080"; -1 when neither is listed.
int HighQualityIndex(const std::vector<std::string>& qualities);

// Removes every /* comment */ that closes on its own line; one that spans a line break
// stays, as the page's script reader has always treated it.
std::string RemoveComments(std::string_view expression);

// Assembles the media address of quality N from "var media_N=" and the string
// variables its "+" pieces name. A stop cuts the look-ups short. Throws GrabLimitError
// for an address longer than kMaxAddressBytes.
std::string MediaAddress(std::string_view page, int index, std::stop_token stop = {});

} // namespace vidmora
