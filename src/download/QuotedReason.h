#pragma once

#include "text/ShowableText.h"

#include <string>
#include <string_view>

namespace vidmora {

// The room a retry's own words take around its reason: "Attempt N failed: ...; trying
// again in N s", or "... (gave up after N attempts)".
inline constexpr std::size_t kRetryWordsBytes = 96;

// A failure's text, which may quote a server, as the reason of a retry or of giving up:
// without control codes, and cut so short that the words around it still fit what a row's
// tool tip or a terminal line shows.
inline std::string QuotedReason(std::string_view text) {
    return ShowableText(text, kMaxShownBytes - kRetryWordsBytes);
}

} // namespace vidmora
