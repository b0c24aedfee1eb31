#pragma once

#include "download/PartialFile.h"
#include "download/RetryPolicy.h"
#include "download/TempFile.h"
#include "net/HttpClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

namespace vidmora {

// Fetches one file into its temporary file over as many attempts as it takes: each attempt
// continues the bytes held with a range request (If-Range: the validator), a failure that
// may pass is tried again after a pause, and the run gives up only after a row of attempts
// that left it no closer to the end (no new high of bytes held: bytes fetched again after
// a start-over do not count). An answer that does not fit the bytes held never lands in the
// file: it is dropped, and the file is fetched again from its start. The run ends only
// with exactly as many bytes as every size the server gave (the partial's total, each
// Content-Length and Content-Range total of the same version of the file); a body that
// ends short, however it ends, is continued like a broken one.
class ResumingTransfer {
public:
    struct Events {
        // Sets up the fresh client of each attempt (user agent, cookies, time-outs, stop).
        std::function<void(HttpClient&)> configure;
        // The body of an attempt begins; partial() says what is held and the full size.
        std::function<void(const PartialFile&)> begin;
        // Bytes arrived; `held` counts them from the start of the file.
        std::function<void(std::int64_t held)> progress;
        // Attempt `attempt` failed for `reason`; the next follows after `pause`.
        std::function<void(int attempt, const std::string& reason, std::chrono::milliseconds pause)>
            retrying;
    };

    ResumingTransfer(std::string url, TempFile& file, PartialFile partial, RetryPolicy policy,
                     std::stop_token stop);

    // Returns when the whole file is held; throws the last failure (HttpError, with the number
    // of attempts when it gave up) or std::system_error for a file that cannot be written.
    void run(const Events& events);

    const PartialFile& partial() const { return partial_; }

private:
    enum class Outcome {
        Complete, // every byte of the file is held
        Part,     // the answer gave, as it said it would, fewer bytes than asked
        Short,    // the body ended before the file did
    };
    // One request.
    Outcome attempt(const Events& events);
    void judgeBegin(const HttpClient& client, std::int64_t announced);
    void startOver();

    std::string url_;
    TempFile& file_;
    PartialFile partial_;
    RetryPolicy policy_;
    std::stop_token stop_;
    std::string lastRetryAfter_;  // the Retry-After of the last failed answer
    std::int64_t answerBase_ = 0; // the bytes held when the body of the last answer began
    std::int64_t answerEnd_ = -1; // one past its last byte as it announced it; -1: unknown
};

} // namespace vidmora
