/*
 * Checks an HTTP answer to a byte-range request against the range asked for and any full size
 * already known, and says where the asked bytes lie in its body. A 200 answer is taken as the
 * whole file, and the asked bytes are cut from it at their offset. A 206 answer must start at the
 * asked offset, and its body must match its Content-Range. Every other status, and every mismatch,
 * throws HlsRangeRefused.
 */
#include "download/hls/HlsRangeAnswer.h"

#include "download/ContentRange.h"
#include "download/hls/HlsRangeRefused.h"

#include <optional>
#include <string_view>

namespace vidmora {
namespace {

std::string Bytes(std::int64_t first, std::int64_t last) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

HlsRangePart JudgeHlsRangeAnswer(const HlsByteRange& asked, std::int64_t knownTotal, int status,
                                 const std::string& contentRange, std::size_t bodySize) {
    // end is one past the last byte asked for: offset 100 and length 50 give end 150 and "bytes
    // 100-149".
    const std::int64_t end = asked.offset + asked.length;
    const auto size = static_cast<std::int64_t>(bodySize);
    const std::string wanted = Bytes(asked.offset, end - 1);
    if (status == 200) {
        if (size < end) {
            throw HlsRangeRefused("the server sent the whole file of " + std::to_string(size) +
                                  " bytes instead of " + wanted + ", which it does not hold");
        }
        if (knownTotal >= 0 && size != knownTotal) {
            throw HlsRangeRefused("the server sent a whole file of " + std::to_string(size) +
                                  " bytes where it had given " + std::to_string(knownTotal));
        }
        // For a whole file the asked bytes sit at their own offset within the body, and the body's
        // size is the full size.
        return {static_cast<std::size_t>(asked.offset), static_cast<std::size_t>(asked.length),
                size};
    }
    if (status != 206) {
        throw HlsRangeRefused("the server answered " + std::to_string(status) +
                              " to a request for " + wanted);
    }
    const auto named = ParseContentRange(contentRange);
    const std::string answered = "the server's answer to a request for " + wanted +
                                 " (Content-Range \"" + contentRange + "\")";
    if (!named) {
        throw HlsRangeRefused(answered + " names no bytes");
    }
    // The part may stop short of the asked end but may not start elsewhere or run past it.
    if (named->first != asked.offset || named->last >= end) {
        throw HlsRangeRefused(answered + " holds other bytes");
    }
    // A negative total on either side counts as unknown, and the comparison is skipped.
    if (knownTotal >= 0 && named->total >= 0 && named->total != knownTotal) {
        throw HlsRangeRefused(answered + " gives another full size than " +
                              std::to_string(knownTotal));
    }
    if (named->total >= 0 && named->total < end) {
        throw HlsRangeRefused(answered + " says the file ends before the last byte asked for");
    }
    if (size != named->last - named->first + 1) {
        throw HlsRangeRefused(answered + " came with " + std::to_string(size) + " bytes");
    }
    // Here the whole body is the asked part, which may be shorter than what was asked.
    return {0, bodySize, named->total};
}

} // namespace vidmora
