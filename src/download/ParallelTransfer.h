#pragma once

#include "download/PartialFile.h"
#include "download/RetryPolicy.h"
#include "net/HttpClient.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace vidmora {

// Fetches the rest of a file whose server accepts ranges over several connections at once.
// The bytes still missing are split into one range per connection, each written at its
// offset into the one temporary file; a connection that finishes takes over half of the
// largest range still open, so that all stay busy to the end. Each range is tried again on
// its own (RetryPolicy); a server that turns an extra connection away (403, 429, 503) gets
// fewer connections instead of a failed download. A server whose answers show that the file
// changed (a whole body for a range, another full size, no bytes where there were some) ends
// the transfer with StartOver: no range of another version may land beside the bytes held.
// A range answered with fewer bytes than asked, honestly (its Content-Range starts where
// asked), is taken and the rest asked for again; a server whose answers keep naming other
// bytes than asked ends the transfer with OneConnection.
class ParallelTransfer {
public:
    // The ranges cannot be continued: the file must be fetched again from its start.
    class StartOver : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // The server does not answer ranges as asked: the rest must come over one connection,
    // from the first byte not held in order. The ranges still missing say where that is.
    class OneConnection : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Events {
        std::function<void(HttpClient&)> configure; // the fresh client of each request
        // Bytes arrived; `held` counts all bytes of the file fetched so far. Never called
        // from two threads at once.
        std::function<void(std::int64_t held)> progress;
        std::function<void(int attempt, const std::string& reason, std::chrono::milliseconds pause)>
            retrying; // also serialised
    };

    // `partial` gives the file's full size, its validator and the bytes in place: its ranges
    // still missing, or, when it has none, its first `held` bytes.
    ParallelTransfer(std::string url, std::filesystem::path path, PartialFile partial,
                     int connections, RetryPolicy policy, std::stop_token stop);

    // Returns when every byte is in the file; throws the failure that ended it otherwise.
    void run(const Events& events);

    // The ranges still missing, in order; after run() has returned or thrown.
    std::vector<ByteRange> missing() const;

private:
    struct Range {
        std::int64_t next = 0; // the first byte not yet written
        std::int64_t end = 0;  // one past the last byte; a takeover may lower it
        bool taken = false;
    };

    void connection(const Events& events);
    // One range with its retries; false when the server turned this connection away while
    // others were running.
    bool fetch(Range& range, const Events& events);
    // Throws unless the answer that begins gives the bytes from `next` on, up to `end` or
    // fewer, of the same file.
    void judgeBegin(const HttpClient& client, std::int64_t next, std::int64_t end,
                    std::int64_t announced) const;
    Range* claim();
    // Cuts the range with the most bytes left in halves, when it is large enough to gain, and
    // returns the second half (`taken` by its caller), else nullptr. Under mutex_.
    Range* splitLargest(bool taken);
    // Throws the stop when it comes before `pause` is over.
    void waitOrStop(std::chrono::milliseconds pause);
    void written(Range& range, std::int64_t bytes, const Events& events);
    void fail(std::exception_ptr failure);

    std::string url_;
    std::filesystem::path path_;
    PartialFile partial_;
    int connections_;
    RetryPolicy policy_;
    std::stop_token outerStop_;
    std::stop_source stop_;

    mutable std::mutex mutex_;
    std::deque<Range> ranges_;
    std::int64_t inPlace_ = 0; // the bytes held, counting those fetched in this run

    int retries_ = 0;
    int running_ = 0; // connections that have not ended
    std::exception_ptr failure_;
    std::mutex eventMutex_;
    std::int64_t reported_ = 0; // the last count told to events.progress (eventMutex_)
};

} // namespace vidmora
