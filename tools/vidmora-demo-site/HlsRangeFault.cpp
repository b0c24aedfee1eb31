/*
 * Serves byte-range requests over one in-memory file and bends the answer on purpose.
 * HlsRangeFaultNamed turns the `answer=` word from a segment URI into a fault, and AnswerHlsRange
 * reads a single "bytes=START-END" Range header and clamps it to the file. It then picks the
 * status, Content-Range and body from the fault and from whether this is the run's first request
 * for the range.
 */
#include "HlsRangeFault.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vidmora::demosite {

namespace {

// How far OtherBytes moves the range, and how much WrongTotal adds to the stated full size.
constexpr std::uint64_t kShift = 1000;
// The most bytes Short sends for any range.
constexpr std::uint64_t kShortest = 10000;

// Content-Range with an inclusive last byte: first 100, length 50, total 1000 gives "bytes
// 100-149/1000"; every caller here passes a length of at least 1.
std::string contentRange(std::uint64_t first, std::uint64_t length, std::uint64_t total) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" +
           std::to_string(total);
}

} // namespace

// Names must match exactly; empty or unknown names fall through to OtherBytes.
HlsRangeFault HlsRangeFaultNamed(const std::string& name) {
    if (name == "other-bytes-once") {
        return HlsRangeFault::OtherBytesOnce;
    }
    if (name == "whole") {
        return HlsRangeFault::Whole;
    }
    if (name == "wrong-total") {
        return HlsRangeFault::WrongTotal;
    }
    if (name == "short") {
        return HlsRangeFault::Short;
    }
    return HlsRangeFault::OtherBytes;
}

void AnswerHlsRange(const std::string& data, HlsRangeFault fault, bool first,
                    const httplib::Request& request, httplib::Response& response) {
    // The library would cut the body to the Range on its own; this route answers it itself.
    const_cast<httplib::Request&>(request).ranges.clear();
    const std::string header = request.get_header_value("Range");
    const auto dash = header.find('-');
    const std::uint64_t size = data.size();
    // Answers 200 with the whole file for Whole, for a header that is not a "bytes=" range, and
    // for an empty file, where size - 1 below would wrap.
    if (fault == HlsRangeFault::Whole || !header.starts_with("bytes=") ||
        dash == std::string::npos || size == 0) {
        response.set_content(data, "video/mp2t");
        return;
    }
    // Both numbers are read around the first dash, so in "bytes=0-99,200-299" only 0-99 counts.
    std::uint64_t start = std::strtoull(header.c_str() + 6, nullptr, 10);
    // An open end such as "bytes=100-" runs to the file's last byte.
    std::uint64_t last =
        dash + 1 < header.size() ? std::strtoull(header.c_str() + dash + 1, nullptr, 10) : size - 1;
    // Size 5000 with "bytes=4000-9999" becomes 4000-4999.
    last = std::min(last, size - 1);
    if (start > last) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    std::uint64_t length = last - start + 1;
    std::uint64_t total = size;
    const bool otherBytes =
        fault == HlsRangeFault::OtherBytes || (fault == HlsRangeFault::OtherBytesOnce && first);
    // Size 50000, bytes 0-9999: 0+1000+10000 fits, so bytes 1000-10999 are sent; size 12000, bytes
    // 10000-11999: 13000 does not fit, so bytes 9000-10999 are sent.
    if (otherBytes) {
        // Further on where the file has room, else further back: never the bytes asked for.
        start = start + kShift + length <= size ? start + kShift : start - std::min(start, kShift);
        length = std::min(length, size - start);
    } else if (fault == HlsRangeFault::WrongTotal && start > 0) {
        total = size + kShift;
    } else if (fault == HlsRangeFault::Short) {
        length = std::min(length, kShortest);
    }
    // Each remaining case sends exactly the bytes its Content-Range names.
    response.status = 206;
    response.set_header("Content-Range", contentRange(start, length, total));
    response.set_content(data.substr(start, length), "video/mp2t");
}

} // namespace vidmora::demosite
