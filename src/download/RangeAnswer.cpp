/*
 * Judges an answer to a range request and returns the default RangeAnswer, Refuse, for anything
 * that does not fit; also reads full sizes out of Content-Range values.
 */
#include "download/RangeAnswer.h"

#include "download/ContentRange.h"

#include <optional>
#include <string_view>

namespace vidmora {

RangeAnswer JudgeRangeAnswer(std::int64_t held, std::int64_t askedLast, std::int64_t knownTotal,
                             int status, const std::string& contentRange, std::int64_t announced) {
    if (status == 200) {
        const std::int64_t size = announced >= 0 ? announced : -1;
        // A whole body's announced length is both its full size and its end; without one, both
        // stay -1.
        return {RangeAnswer::Use::Restart, size, size};
    }
    if (status != 206) {
        return {};
    }
    const auto range = ParseContentRange(contentRange);
    // With held 1000 and askedLast 1999, "bytes 1000-1499/5000" with a length of 500 passes,
    // ending short; a start of 999 or a length of 400 refuses.
    if (!range || range->first != held || (askedLast >= 0 && range->last > askedLast) ||
        (announced >= 0 && announced != range->last - range->first + 1)) {
        return {};
    }
    // An unknown full size is filled in from what was learnt before, never guessed.
    const std::int64_t total = range->total >= 0 ? range->total : knownTotal;
    if (total < 0 || range->last >= total || (knownTotal >= 0 && total != knownTotal)) {
        return {};
    }
    // Continuing that example: total 5000, end 1500, and the rest from 1500 is asked for again.
    return {RangeAnswer::Use::Append, total, range->last + 1};
}

std::int64_t ContentRangeTotal(const std::string& contentRange) {
    const auto range = ParseContentRange(contentRange);
    return range ? range->total : -1;
}

std::int64_t UnsatisfiedRangeTotal(const std::string& contentRange) {
    constexpr std::string_view prefix = "bytes */";
    if (!contentRange.starts_with(prefix)) {
        return -1;
    }
    return ParseByteCount(std::string_view(contentRange).substr(prefix.size())).value_or(-1);
}

} // namespace vidmora
