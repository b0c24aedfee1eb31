#pragma once

#include <cstdint>
#include <string>

namespace vidmora {

// What to do with the body of an answer to a request for the bytes from `held` on of a file
// of which the first `held` bytes are kept.
struct RangeAnswer {
    enum class Use {
        Append,  // the body continues the kept bytes
        Restart, // the body is the whole file: drop the kept bytes and write it from 0
        Refuse,  // the body fits nothing kept: fetch again from 0, without a range
    };
    Use use = Use::Refuse;
    std::int64_t total = -1; // the file's full size as this answer gives it; -1: unknown
};

// Judges an answer by its status, its Content-Range and its Content-Length (`announced`,
// -1 when none) against the bytes held and the full size known from earlier (-1: none).
// A whole body (200) is never appended to a part; a part (206) is appended only when it
// starts at `held`, runs to the end of the file and gives the same full size as before.
RangeAnswer JudgeRangeAnswer(std::int64_t held, std::int64_t knownTotal, int status,
                             const std::string& contentRange, std::int64_t announced);

// The full size in a well-formed "bytes FIRST-LAST/TOTAL" Content-Range; -1 otherwise.
std::int64_t ContentRangeTotal(const std::string& contentRange);

// The full size in a "bytes */TOTAL" Content-Range of a 416 answer; -1 when it has none.
std::int64_t UnsatisfiedRangeTotal(const std::string& contentRange);

} // namespace vidmora
