#include "download/ResumingTransfer.h"

#include "download/QuotedReason.h"
#include "download/RangeAnswer.h"
#include "download/SleepUnlessStopped.h"
#include "download/UnaskedEncoding.h"
#include "text/ShowableText.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vidmora {

namespace {

// An answer that does not continue the bytes held; the file is fetched again from its start.
class AnswerDoesNotFit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer whose sizes disagree with what is known of the file: nothing of it is written,
// the bytes held stay, and the request is made again.
class SizesDisagree : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string validatorOf(const HttpClient& client) {
    std::string etag = client.responseHeader("ETag");
    // A weak ETag may not be used in If-Range.
    if (!etag.empty() && !etag.starts_with("W/")) {
        return etag;
    }
    return client.responseHeader("Last-Modified");
}

std::string sizeText(std::int64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

} // namespace

ResumingTransfer::ResumingTransfer(std::string url, TempFile& file, PartialFile partial,
                                   RetryPolicy policy, std::stop_token stop)
    : url_(std::move(url)), file_(file), partial_(std::move(partial)), policy_(policy),
      stop_(std::move(stop)) {}

void ResumingTransfer::run(const Events& events) {
    // Progress is a new high of the bytes held: bytes thrown away by a start-over and
    // fetched again bring the run no closer to its end.
    std::int64_t highest = partial_.held;
    int fruitless = 0;
    for (int attempts = 1;; ++attempts) {
        std::string reason;
        int retryAfter = -1;
        bool atOnce = false;
        try {
            const Outcome outcome = attempt(events);
            if (outcome == Outcome::Complete) {
                return;
            }
            if (outcome == Outcome::Part && partial_.held > highest) {
                // A server that gives each answer a piece at a time, and says so: the rest is
                // asked for at once, and no attempt has failed.
                highest = partial_.held;
                fruitless = 0;
                continue;
            }
            reason = partial_.held == answerBase_
                         ? "the server sent an empty body for a file of " + sizeText(partial_.total)
                         : "the server sent " + sizeText(partial_.held) + " of " +
                               sizeText(partial_.total);
        } catch (const AnswerDoesNotFit& error) {
            reason = QuotedReason(error.what());
            startOver();
            atOnce = true;
        } catch (const SizesDisagree& error) {
            reason = QuotedReason(error.what());
        } catch (const HttpError& error) {
            if (error.aborted() || stop_.stop_requested() || !IsRetryable(error)) {
                throw;
            }
            reason = QuotedReason(error.what()); // may quote the server's status line
            if (error.status() == 429 || error.status() == 503) {
                retryAfter = RetryAfterSeconds(lastRetryAfter_);
            }
        }
        if (partial_.held > highest) {
            highest = partial_.held;
            fruitless = 0;
        } else {
            ++fruitless;
        }
        if (fruitless >= policy_.fruitlessAttempts) {
            throw HttpError(reason + " (gave up after " + std::to_string(attempts) + " attempts)");
        }
        const auto pause =
            atOnce ? std::chrono::milliseconds(0) : policy_.pause(fruitless, retryAfter);
        if (events.retrying) {
            events.retrying(attempts, reason, pause);
        }
        if (SleepUnlessStopped(pause, stop_)) {
            throw HttpError("the transfer was stopped", true);
        }
    }
}

void ResumingTransfer::judgeBegin(const HttpClient& client, std::int64_t announced) {
    const std::string refused = UnaskedEncodingReason(client.responseHeader("Content-Encoding"));
    if (!refused.empty()) {
        throw HttpError(refused);
    }
    const int status = client.lastStatus();
    const std::string contentRange = client.responseHeader("Content-Range");
    const RangeAnswer answer =
        JudgeRangeAnswer(partial_.held, -1, partial_.total, status, contentRange, announced);
    if (answer.use == RangeAnswer::Use::Refuse) {
        throw AnswerDoesNotFit("the server's answer (" + std::to_string(status) +
                               ", Content-Range \"" + ShowableText(contentRange) +
                               "\") does not continue the " + sizeText(partial_.held) + " held");
    }
    const std::string validator = validatorOf(client);
    // A whole body of another version replaces all that was known of the old one; every
    // other size given for the file must be the one known.
    const bool otherVersion = answer.use == RangeAnswer::Use::Restart &&
                              !partial_.validator.empty() && validator != partial_.validator;
    if (!otherVersion && answer.total >= 0 && partial_.total >= 0 &&
        answer.total != partial_.total) {
        throw SizesDisagree("the server announced " + sizeText(answer.total) + " for a file of " +
                            sizeText(partial_.total));
    }
    if (answer.use == RangeAnswer::Use::Restart && partial_.held > 0) {
        file_.restart();
        partial_.held = 0;
    }
    if (answer.total >= 0 || otherVersion) {
        partial_.total = answer.total;
    }
    answerBase_ = partial_.held;
    answerEnd_ = answer.end;
    partial_.validator = validator;
    partial_.acceptsRanges = status == 206 || client.responseHeader("Accept-Ranges") == "bytes";
}

ResumingTransfer::Outcome ResumingTransfer::attempt(const Events& events) {
    HttpClient client;
    events.configure(client);
    const bool ranged = partial_.held > 0;
    if (ranged) {
        client.setRange(partial_.held, -1, partial_.validator);
    }
    answerBase_ = partial_.held;
    answerEnd_ = -1;
    client.onWorkBegin = [&](std::int64_t announced) {
        judgeBegin(client, announced);
        if (events.begin) {
            events.begin(partial_);
        }
    };
    client.onWork = [&](std::int64_t received) {
        partial_.held = answerBase_ + received;
        if (events.progress) {
            events.progress(partial_.held);
        }
    };
    try {
        client.getToWriter(url_, [this](const char* data, std::size_t length) {
            // A body without a length that runs past the known size is not this file.
            if (partial_.total >= 0 &&
                partial_.held + static_cast<std::int64_t>(length) > partial_.total) {
                throw AnswerDoesNotFit("the server sent more than the " + sizeText(partial_.total) +
                                       " of the file");
            }
            if (std::fwrite(data, 1, length, file_.file()) != length) {
                throw std::system_error(std::error_code(errno, std::generic_category()),
                                        "Cannot write " + file_.path().string());
            }
        });
    } catch (const HttpError& error) {
        lastRetryAfter_ = client.responseHeader("Retry-After");
        // Asked for more than there is: the file is complete when the server's full size is
        // exactly what is held.
        if (ranged && error.status() == 416) {
            const std::int64_t total =
                UnsatisfiedRangeTotal(client.responseHeader("Content-Range"));
            if (total == partial_.held && (partial_.total < 0 || total == partial_.total)) {
                partial_.total = total;
                return Outcome::Complete;
            }
            throw AnswerDoesNotFit("the server has no bytes from " + sizeText(partial_.held) +
                                   " on");
        }
        throw;
    }
    if (std::fflush(file_.file()) != 0) {
        throw std::system_error(std::error_code(errno, std::generic_category()),
                                "Cannot write " + file_.path().string());
    }
    // Without any size to hold it to (no length and none known), the body's end is the
    // file's end.
    if (partial_.total < 0 || partial_.held == partial_.total) {
        return Outcome::Complete;
    }
    return answerEnd_ >= 0 && partial_.held == answerEnd_ && partial_.held > answerBase_
               ? Outcome::Part
               : Outcome::Short;
}

// What the server said of the file's size and version still holds: the next whole body is
// held to it, unless it comes as another version.
void ResumingTransfer::startOver() {
    file_.restart();
    partial_.held = 0;
    partial_.missing.clear();
}

} // namespace vidmora
