#pragma once

#include <cstdint>
#include <string>

namespace vidmora {

// What to do with the body of an answer to a request for the bytes from `held` on (up to
// `askedLast`, or to the end) of a file of which the first `held` bytes are kept.
struct RangeAnswer {
    enum class Use {
        Append,  // the body continues the kept bytes
        Restart, // the body is the whole file: drop the kept bytes and write it from 0
        Refuse,  // the body fits nothing kept: fetch again from 0, without a range
    };
    Use use = Use::Refuse;
    std::int64_t total = -1; // the file's full size as this answer gives it; -1: unknown
    // One past the last byte of the file the body brings; -1: not known before it ends.
    std::int64_t end = -1;
};

// Judges an answer by its status, its Content-Range and its Content-Length (`announced`,
// -1 when none) against the bytes asked for (from `held` to `askedLast`, -1: to the end)
// and the full size known from earlier (-1: none). A whole body (200) is never appended to
// a part. A part (206) is appended only when it starts at `held`, ends within what was
// asked and the file, and gives the same full size as before; it may end short of what was
// asked, and the rest is asked again. A part that gives no full size ("bytes A-B/*") is
// taken only when the full size is known from earlier.
RangeAnswer JudgeRangeAnswer(std::int64_t held, std::int64_t askedLast, std::int64_t knownTotal,
                             int status, const std::string& contentRange, std::int64_t announced);

// The full size in a well-formed "bytes FIRST-LAST/TOTAL" Content-Range; -1 otherwise
// (also for "bytes FIRST-LAST/*").
std::int64_t ContentRangeTotal(const std::string& contentRange);

// The full size in a "bytes */TOTAL" Content-Range of a 416 answer; -1 when it has none.
std::int64_t UnsatisfiedRangeTotal(const std::string& contentRange);

} // namespace vidmora
