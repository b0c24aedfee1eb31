/*
 * Serves the synthetic /fault file. answerFaultyFile reads the faults from the query and records
 * the request in the shared ledger. It then settles refusal, ETag, range and status, and hands the
 * body to a Sender, which the HTTP library calls with the offset reached so far. Sender writes the
 * shared pattern in pieces of at most 64 KiB, paced to the rate, and stops at the break, stall or
 * short-body point. The ledger's request count ties requests for one name together, so refusals,
 * first-only faults and versions depend on arrival order.
 */
#include "FaultyFile.h"

#include "ConnectionSocket.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace vidmora::demosite {

namespace {

// A wrong-range answer starts 1000 bytes later: bytes=0- is served from byte 1000.
constexpr std::uint64_t kWrongRangeShift = 1000;
// Each version shifts the pattern by 13 bytes, so a changing-etag file differs in content as well
// as in ETag.
constexpr std::uint64_t kVersionShift = 13;
constexpr size_t kLargestWrite = 64 * 1024;

// A present parameter is read as decimal. Text that is not a number gives 0, not the fallback.
std::uint64_t number(const httplib::Request& request, const char* name, std::uint64_t fallback) {
    return request.has_param(name)
               ? std::strtoull(request.get_param_value(name).c_str(), nullptr, 10)
               : fallback;
}

struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0; // inclusive
};

// "bytes=A-" or "bytes=A-B"; nothing for any other form (then the whole file is sent).
std::optional<ByteRange> parseRange(const std::string& header, std::uint64_t size) {
    const std::string prefix = "bytes=";
    const auto dash = header.find('-');
    // This rejects a missing prefix, multiple ranges, and suffix forms such as bytes=-500, where
    // the dash follows the prefix directly.
    if (!header.starts_with(prefix) || dash == std::string::npos ||
        header.find(',') != std::string::npos || dash == prefix.size()) {
        return std::nullopt;
    }
    ByteRange range;
    range.first = std::strtoull(header.c_str() + prefix.size(), nullptr, 10);
    // An open end means the last byte. For a 1000-byte file, bytes=100- gives 100 to 999, and
    // bytes=100-5000 is clipped to 999 below.
    range.last =
        dash + 1 < header.size() ? std::strtoull(header.c_str() + dash + 1, nullptr, 10) : size - 1;
    range.last = std::min(range.last, size - 1);
    return range;
}

// Sends the bytes of one response as the faults allow: paced to the rate, cut off by a reset
// or a stall after the given count.
struct Sender {
    std::string name;
    FileFaults faults;
    std::uint64_t start = 0; // file offset of the first body byte
    std::uint64_t version = 0;
    bool breaks = false;
    bool stalls = false;
    bool endsShort = false;   // the body ends cleanly after faults.shortBody bytes
    std::uint64_t length = 0; // of the whole body
    ConnectionSocket socket;
    SiteState* state = nullptr;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();

    // The provider of a body without a length: it ends with done(), and the connection with it.
    bool operator()(size_t offset, httplib::DataSink& sink) const {
        // The body ends at the short-body point when that applies, else at its full length.
        // Reaching that end half-closes the socket, because without a Content-Length only the
        // connection's end tells the client that the body is over.
        const std::uint64_t end = endsShort ? std::min(length, faults.shortBody) : length;
        if (offset >= end) {
            sink.done();
            socket.finish();
            return true;
        }
        return (*this)(offset, static_cast<size_t>(end - offset), sink);
    }

    bool operator()(size_t offset, size_t length, httplib::DataSink& sink) const {
        // Each fault below only shrinks count, so a piece stops exactly at that fault's boundary
        // and the next call, at that offset, triggers it. With break-after=1000, the first call
        // writes 1000 bytes and the second resets.
        size_t count = std::min(length, kLargestWrite);
        if (endsShort) {
            // Returning false makes the server close the connection, cleanly.
            if (offset >= faults.shortBody) {
                return false;
            }
            count = std::min<size_t>(count, faults.shortBody - offset);
        }
        if (breaks) {
            if (offset >= faults.breakAfter) {
                // The 50 ms wait gives already written bytes time to leave, since a reset drops
                // whatever is still queued.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                socket.reset();
                return false;
            }
            count = std::min<size_t>(count, faults.breakAfter - offset);
        }
        if (stalls) {
            if (offset >= faults.stallAfter) {
                stall();
                return false;
            }
            count = std::min<size_t>(count, faults.stallAfter - offset);
        }
        if (faults.rate > 0) {
            // Pieces are a twentieth of the rate, at least 1 KiB, and each waits until its offset
            // is due. At rate=100000 the pieces are 5000 bytes, and the one at offset 50000 goes
            // out 0.5 s after begun.
            count = std::min<size_t>(count, std::max<std::uint64_t>(faults.rate / 20, 1024));
            const auto due = begun + std::chrono::microseconds(offset * 1000000 / faults.rate);
            std::this_thread::sleep_until(due);
        }
        const auto piece = state->pattern.piece(start + offset + version * kVersionShift, count);
        if (!sink.write(piece.data(), piece.size())) {
            return false;
        }
        state->faultLedger.sent(name, piece.size());
        return true;
    }

    void stall() const {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(state->options.stallMs);
        // Checks every 20 ms, so the stall ends as soon as the site stops, the client leaves, or
        // the stall time passes.
        while (!state->stopping && !socket.peerHasLeft() &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

} // namespace

FileFaults FileFaults::fromQuery(const httplib::Request& request) {
    FileFaults faults;
    // The minimum of 1 keeps bytes - 1, used by the range code, from wrapping.
    faults.bytes = std::max<std::uint64_t>(number(request, "bytes", faults.bytes), 1);
    faults.rate = number(request, "rate", 0);
    faults.breakAfter = number(request, "break-after", 0);
    faults.breakFirstOnly = number(request, "break-first", 0) != 0;
    faults.stallAfter = number(request, "stall-after", 0);
    faults.ignoreRange = number(request, "ignore-range", 0) != 0;
    faults.changingEtag = number(request, "changing-etag", 0) != 0;
    faults.refuseStatus = static_cast<int>(number(request, "refuse", 0));
    faults.refuseTimes = static_cast<int>(number(request, "refuse-times", 1));
    faults.retryAfter =
        request.has_param("retry-after") ? static_cast<int>(number(request, "retry-after", 0)) : -1;
    faults.wrongRange = number(request, "wrong-range", 0) != 0;
    faults.maxConnections = static_cast<int>(number(request, "max-connections", 0));
    faults.shortBody = number(request, "short-body", 0);
    faults.noLength = number(request, "no-length", 0) != 0;
    faults.emptyBody = number(request, "empty-body", 0) != 0;
    faults.gzip = number(request, "gzip", 0) != 0;
    faults.starTotal = number(request, "star-total", 0) != 0;
    faults.capRange = number(request, "cap-range", 0);
    return faults;
}

void answerFaultyFile(const std::string& name, const httplib::Request& request,
                      httplib::Response& response, SiteState& state) {
    const FileFaults faults = FileFaults::fromQuery(request);
    const std::string rangeHeader = request.get_header_value("Range");
    // A HEAD is answered as the next GET would be, but it is not a response whose body the
    // faults of "the first response" (or the refusals) are counted in.
    const int earlier = request.method == "HEAD" ? state.faultLedger.requests(name)
                                                 : state.faultLedger.request(name, rangeHeader);
    // The library would cut the body to the Range on its own; this route answers ranges (or
    // ignores them) itself.
    const_cast<httplib::Request&>(request).ranges.clear();

    // With refuse-times=2, the GETs counted 0 and 1 are refused and the third is served. A HEAD
    // reads the count without adding to it, so it is refused exactly when the next GET would be.
    if (faults.refuseStatus > 0 && earlier < faults.refuseTimes) {
        response.status = faults.refuseStatus;
        if (faults.retryAfter >= 0) {
            response.set_header("Retry-After", std::to_string(faults.retryAfter));
        }
        response.set_content("come back later\n", "text/plain");
        return;
    }
    // The version is the request's position in the ledger: the first GET sees "v0", the second
    // "v1", each with shifted bytes.
    const std::uint64_t version = faults.changingEtag ? static_cast<std::uint64_t>(earlier) : 0;
    const std::string etag = "\"v" + std::to_string(version) + "\"";
    response.set_header("ETag", etag);
    if (!faults.ignoreRange) {
        response.set_header("Accept-Ranges", "bytes");
    }
    if (faults.gzip) {
        response.set_header("Content-Encoding", "gzip");
    }
    // A HEAD still says the file's size: the faults are the GET's.
    const bool noLength = faults.noLength && request.method != "HEAD";
    if (noLength) {
        // A body without a length ends only with its connection.
        response.set_header("Connection", "close");
    }
    // With break-first, the first-only faults hit only the response counted 0; without it, they
    // hit every response.
    const bool hits = !faults.breakFirstOnly || earlier == 0;
    if (faults.emptyBody && hits && request.method != "HEAD") {
        if (noLength) {
            const ConnectionSocket socket(request.local_port, request.remote_port);
            response.set_content_provider("application/octet-stream",
                                          [socket](size_t, httplib::DataSink& sink) {
                                              sink.done();
                                              socket.finish();
                                              return true;
                                          });
        } else {
            response.set_content("", "application/octet-stream");
        }
        return;
    }

    std::optional<ByteRange> range;
    const std::string ifRange = request.get_header_value("If-Range");
    // A Range is honoured only when there is no If-Range or when it names the current ETag.
    // Otherwise the whole file is sent with status 200.
    if (!faults.ignoreRange && (ifRange.empty() || ifRange == etag)) {
        range = parseRange(rangeHeader, faults.bytes);
    }
    std::uint64_t start = 0;
    std::uint64_t length = faults.bytes;
    if (range) {
        if (range->first >= faults.bytes) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(faults.bytes));
            return;
        }
        start = range->first;
        length = range->last - range->first + 1;
        std::uint64_t shown = start;
        if (faults.wrongRange) {
            // For example, bytes=0-499 of a 1 MiB file is served from byte 1000 for 500 bytes, and
            // the Content-Range says 1000-1499. Only its disagreement with the requested start
            // shows the fault.
            start = std::min(start + kWrongRangeShift, faults.bytes - 1);
            length = std::min(length, faults.bytes - start);
            shown = start;
        }
        if (faults.capRange > 0) {
            length = std::min(length, faults.capRange);
        }
        response.status = 206;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(shown) + "-" +
                                std::to_string(shown + length - 1) + "/" +
                                (faults.starTotal ? "*" : std::to_string(faults.bytes)));
    }
    // This stays empty unless a connection slot was taken. The library calls it when the body
    // ends, which frees the slot.
    httplib::ContentProviderResourceReleaser released;
    if (faults.maxConnections > 0 && request.method != "HEAD") {
        if (!state.faultLedger.enter(name, faults.maxConnections)) {
            response.status = 503;
            response.set_content("too many connections\n", "text/plain");
            return;
        }
        released = [&state, name](bool) { state.faultLedger.leave(name); };
    }
    const bool breaks = faults.breakAfter > 0 && hits;
    const bool stalls = faults.stallAfter > 0 && hits;
    const bool endsShort = faults.shortBody > 0 && hits;
    // Each response gets its own Sender, so begun marks this response's start. The socket is
    // looked up now, while the request's ports identify the connection.
    Sender sender{name,      faults, start,
                  version,   breaks, stalls,
                  endsShort, length, ConnectionSocket(request.local_port, request.remote_port),
                  &state};
    if (noLength) {
        response.set_content_provider(
            "application/octet-stream",
            [sender = std::move(sender)](size_t offset, httplib::DataSink& sink) {
                return sender(offset, sink);
            },
            std::move(released));
        return;
    }
    // With a length, the library stops calling once length bytes are written. A Sender that
    // returns false before that ends the response short of the declared length.
    response.set_content_provider(static_cast<size_t>(length), "application/octet-stream",
                                  std::move(sender), std::move(released));
}

} // namespace vidmora::demosite
