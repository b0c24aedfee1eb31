#pragma once

#include "intake/AsciiCase.h"

#include <span>
#include <string>
#include <string_view>

namespace vidmora {

// One step of a replacement table: every occurrence of `pattern` becomes `replacement`.
struct Replacement {
    std::string_view pattern;
    std::string_view replacement;
};

// Replaces every occurrence of `pattern` in `text`, searching from left to right. Matches
// do not overlap, and the text a replacement inserts is not searched again, so one call
// is one pass. An empty pattern changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement, LetterCase letterCase);

// Runs the steps of `table` in order, each on the result of the one before. The first
// step ignores ASCII letter case, every later one matches exactly: the title decoders
// are defined that way.
std::string ApplyReplacements(std::string_view text, std::span<const Replacement> table);

} // namespace vidmora
