#include "download/ResumingTransfer.h"

#include "download/RangeAnswer.h"
#include "download/SleepUnlessStopped.h"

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
    int fruitless = 0;
    for (int attempts = 1;; ++attempts) {
        const std::int64_t before = partial_.held;
        std::string reason;
        int retryAfter = -1;
        bool atOnce = false;
        try {
            if (attempt(events)) {
                return;
            }
            reason =
                "the server sent " + sizeText(partial_.held) + " of " + sizeText(partial_.total);
        } catch (const AnswerDoesNotFit& error) {
            reason = error.what();
            startOver();
            atOnce = true;
        } catch (const HttpError& error) {
            if (error.aborted() || stop_.stop_requested() || !IsRetryable(error)) {
                throw;
            }
            reason = error.what();
            if (error.status() == 429 || error.status() == 503) {
                retryAfter = RetryAfterSeconds(lastRetryAfter_);
            }
        }
        fruitless = partial_.held > before ? 0 : fruitless + 1;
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

bool ResumingTransfer::attempt(const Events& events) {
    HttpClient client;
    events.configure(client);
    const bool ranged = partial_.held > 0;
    if (ranged) {
        client.setRange(partial_.held, -1, partial_.validator);
    }
    std::int64_t base = partial_.held;
    client.onWorkBegin = [&](std::int64_t announced) {
        const RangeAnswer answer =
            JudgeRangeAnswer(partial_.held, ranged ? partial_.total : -1, client.lastStatus(),
                             client.responseHeader("Content-Range"), announced);
        if (answer.use == RangeAnswer::Use::Refuse) {
            throw AnswerDoesNotFit("the server's answer (" + std::to_string(client.lastStatus()) +
                                   ", Content-Range \"" + client.responseHeader("Content-Range") +
                                   "\") does not continue the " + sizeText(partial_.held) +
                                   " held");
        }
        if (answer.use == RangeAnswer::Use::Restart && partial_.held > 0) {
            file_.restart();
            partial_.held = 0;
        }
        base = partial_.held;
        partial_.total = answer.total;
        partial_.validator = validatorOf(client);
        partial_.acceptsRanges =
            client.lastStatus() == 206 || client.responseHeader("Accept-Ranges") == "bytes";
        if (events.begin) {
            events.begin(partial_);
        }
    };
    client.onWork = [&](std::int64_t received) {
        partial_.held = base + received;
        if (events.progress) {
            events.progress(partial_.held);
        }
    };
    try {
        client.getToWriter(url_, [this](const char* data, std::size_t length) {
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
                return true;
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
    return partial_.total < 0 || partial_.held == partial_.total;
}

void ResumingTransfer::startOver() {
    file_.restart();
    partial_ = PartialFile{};
}

} // namespace vidmora
