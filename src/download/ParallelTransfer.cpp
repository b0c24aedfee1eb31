#include "download/ParallelTransfer.h"

#include "download/PositionedFile.h"
#include "download/QuotedReason.h"
#include "download/RangeAnswer.h"
#include "download/SleepUnlessStopped.h"
#include "download/UnaskedEncoding.h"
#include "text/ShowableText.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vidmora {

namespace {

// A range smaller than this is not split: the new connection would cost more than it gains.
constexpr std::int64_t kSmallestTakeover = 1024 * 1024;
// Answers in a row that name other bytes than a range asked for, before the rest of the file
// goes over one connection: one may be a slip of a proxy, two are the server's way.
constexpr int kDisagreementsForOneConnection = 2;

// An answer that names other bytes than asked for.
class RangeDisagrees : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The range was finished by this connection, or shortened by a takeover, before the server
// sent all that was asked.
struct RangeDone {};

bool turnedAway(const HttpError& error) {
    return error.status() == 403 || error.status() == 429 || error.status() == 503;
}

} // namespace

ParallelTransfer::ParallelTransfer(std::string url, std::filesystem::path path, PartialFile partial,
                                   int connections, RetryPolicy policy, std::stop_token stop)
    : url_(std::move(url)), path_(std::move(path)), partial_(std::move(partial)),
      connections_(std::max(connections, 1)), policy_(policy), outerStop_(std::move(stop)) {
    std::vector<ByteRange> open = partial_.missing;
    if (open.empty() && partial_.held < partial_.total) {
        open.push_back(ByteRange{partial_.held, partial_.total});
    }
    inPlace_ = partial_.total;
    for (const ByteRange& range : open) {
        ranges_.push_back(Range{range.begin, range.end, false});
        inPlace_ -= range.size();
    }
    // One range for each connection from the start, so that each first request asks for
    // exactly its share: a range cut short later costs what its server had already sent.
    // The rest of a file is split evenly; the gaps an earlier run left, by halving the largest.
    if (ranges_.size() == 1) {
        const Range whole = ranges_.front();
        const std::int64_t parts =
            std::clamp<std::int64_t>((whole.end - whole.next) / kSmallestTakeover, 1, connections_);
        const std::int64_t share = (whole.end - whole.next + parts - 1) / parts;
        ranges_.clear();
        for (std::int64_t start = whole.next; start < whole.end; start += share) {
            ranges_.push_back(Range{start, std::min(start + share, whole.end), false});
        }
    }
    while (static_cast<int>(ranges_.size()) < connections_ && splitLargest(false) != nullptr) {
    }
}

void ParallelTransfer::run(const Events& events) {
    std::stop_callback forward(outerStop_, [this] { stop_.request_stop(); });
    // A connection that was turned away leaves its range to the others; should they all have
    // ended, one more picks it up.
    while (true) {
        {
            {
                std::lock_guard lock(mutex_);
                running_ = connections_;
            }
            std::vector<std::jthread> running;
            for (int i = 0; i < connections_; ++i) {
                running.emplace_back([this, &events] { connection(events); });
            }
        }
        std::lock_guard lock(mutex_);
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (outerStop_.stop_requested()) {
            throw HttpError("the transfer was stopped", true);
        }
        const bool complete = std::all_of(ranges_.begin(), ranges_.end(),
                                          [](const Range& r) { return r.next >= r.end; });
        if (complete) {
            return;
        }
        connections_ = 1;
        for (Range& range : ranges_) {
            range.taken = false;
        }
    }
}

std::vector<ByteRange> ParallelTransfer::missing() const {
    std::lock_guard lock(mutex_);
    std::vector<ByteRange> open;
    for (const Range& range : ranges_) {
        if (range.next < range.end) {
            open.push_back(ByteRange{range.next, range.end});
        }
    }
    std::sort(open.begin(), open.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    return open;
}

void ParallelTransfer::connection(const Events& events) {
    try {
        // A connection turned away comes back once after a pause: the server's count may
        // still have held a connection that had just ended.
        bool refusedBefore = false;
        while (Range* range = claim()) {
            if (!fetch(*range, events)) {
                {
                    std::lock_guard lock(mutex_);
                    range->taken = false;
                }
                if (refusedBefore) {
                    break;
                }
                refusedBefore = true;
                waitOrStop(policy_.pause(0, -1));
            }
        }
    } catch (...) {
        fail(std::current_exception());
    }
    std::lock_guard lock(mutex_);
    --running_;
}

ParallelTransfer::Range* ParallelTransfer::claim() {
    std::lock_guard lock(mutex_);
    if (failure_ || stop_.stop_requested()) {
        return nullptr;
    }
    for (Range& range : ranges_) {
        if (!range.taken && range.next < range.end) {
            range.taken = true;
            return &range;
        }
    }
    return splitLargest(true);
}

ParallelTransfer::Range* ParallelTransfer::splitLargest(bool taken) {
    const auto largest =
        std::max_element(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) {
            return a.end - a.next < b.end - b.next;
        });
    if (largest == ranges_.end() || largest->end - largest->next < 2 * kSmallestTakeover) {
        return nullptr;
    }
    const std::int64_t middle = largest->next + (largest->end - largest->next) / 2;
    const std::int64_t end = largest->end;
    largest->end = middle;
    ranges_.push_back(Range{middle, end, taken}); // after this, `largest` may be stale
    return &ranges_.back();
}

bool ParallelTransfer::fetch(Range& range, const Events& events) {
    PositionedFile file(path_);
    int fruitless = 0;
    int disagreements = 0;
    for (int attempts = 1;; ++attempts) {
        std::int64_t next = 0;
        std::int64_t end = 0;
        {
            std::lock_guard lock(mutex_);
            next = range.next;
            end = range.end;
        }
        if (next >= end) {
            return true;
        }
        HttpClient client;
        events.configure(client);
        client.setStopToken(stop_.get_token());
        client.setRange(next, end - 1, partial_.validator);
        client.onWorkBegin = [&](std::int64_t announced) {
            judgeBegin(client, next, end, announced);
        };
        std::int64_t at = next;
        std::string reason;
        bool retryable = true;
        try {
            client.getToWriter(url_, [&](const char* data, std::size_t length) {
                std::int64_t allowed = 0;
                {
                    std::lock_guard lock(mutex_);
                    allowed =
                        std::min<std::int64_t>(static_cast<std::int64_t>(length), range.end - at);
                }
                if (allowed > 0) {
                    file.writeAt(at, data, static_cast<std::size_t>(allowed));
                    at += allowed;
                    written(range, allowed, events);
                }
                if (allowed < static_cast<std::int64_t>(length)) {
                    throw RangeDone{};
                }
            });
            // The answer ended where it said: a part of what was asked comes with the rest
            // asked for at once.
            if (at > next) {
                fruitless = 0;
                disagreements = 0;
                continue;
            }
            reason = "the server sent an empty body for the range " + std::to_string(next) + "-" +
                     std::to_string(end - 1);
        } catch (const RangeDone&) {
            return true;
        } catch (const RangeDisagrees& error) {
            reason = QuotedReason(error.what());
            if (++disagreements >= kDisagreementsForOneConnection) {
                throw OneConnection(reason);
            }
        } catch (const HttpError& error) {
            if (error.aborted() || stop_.stop_requested()) {
                throw;
            }
            if (error.status() == 416) {
                throw StartOver("the server has no bytes from " + std::to_string(next) +
                                " on: the file has changed");
            }
            // While other connections run, a refusal means the server wants fewer: this
            // one leaves its range to them. The last one left tries again as usual.
            if (turnedAway(error)) {
                std::lock_guard lock(mutex_);
                if (running_ > 1) {
                    return false;
                }
            }
            retryable = IsRetryable(error);
            reason = QuotedReason(error.what()); // may quote the server's status line
        }
        if (at > next) {
            fruitless = 0;
            disagreements = 0;
        } else {
            ++fruitless;
        }
        if (!retryable) {
            throw HttpError(reason); // the same answer would come again
        }
        if (fruitless >= policy_.fruitlessAttempts) {
            throw HttpError(reason + " (gave up after " + std::to_string(attempts) + " attempts)");
        }
        const auto pause = policy_.pause(fruitless, -1);
        {
            std::lock_guard lock(eventMutex_);
            if (events.retrying) {
                events.retrying(++retries_, reason, pause);
            }
        }
        waitOrStop(pause);
    }
}

void ParallelTransfer::judgeBegin(const HttpClient& client, std::int64_t next, std::int64_t end,
                                  std::int64_t announced) const {
    const std::string refused = UnaskedEncodingReason(client.responseHeader("Content-Encoding"));
    if (!refused.empty()) {
        throw HttpError(refused);
    }
    const int status = client.lastStatus();
    const std::string given = client.responseHeader("Content-Range");
    if (status == 200) {
        // If-Range did not match, or the server stopped serving ranges.
        throw StartOver("the server sent the whole file for a range: it has changed");
    }
    const std::int64_t total = ContentRangeTotal(given);
    if (status == 206 && total >= 0 && total != partial_.total) {
        throw StartOver("the file's size on the server changed from " +
                        std::to_string(partial_.total) + " to " + std::to_string(total) + " bytes");
    }
    const RangeAnswer answer =
        JudgeRangeAnswer(next, end - 1, partial_.total, status, given, announced);
    if (answer.use != RangeAnswer::Use::Append) {
        throw RangeDisagrees("the server answered the range " + std::to_string(next) + "-" +
                             std::to_string(end - 1) + " with status " + std::to_string(status) +
                             " and Content-Range \"" + ShowableText(given) + "\"");
    }
}

void ParallelTransfer::waitOrStop(std::chrono::milliseconds pause) {
    if (SleepUnlessStopped(pause, stop_.get_token())) {
        throw HttpError("the transfer was stopped", true);
    }
}

void ParallelTransfer::written(Range& range, std::int64_t bytes, const Events& events) {
    {
        std::lock_guard lock(mutex_);
        range.next += bytes;
        inPlace_ += bytes;
    }
    // The count is read once the report's turn has come: read before, a connection could
    // report less than another one had just reported, and the row would step back.
    std::lock_guard turn(eventMutex_);
    std::int64_t held = 0;
    {
        std::lock_guard lock(mutex_);
        held = inPlace_;
    }
    if (held > reported_ && events.progress) {
        reported_ = held;
        events.progress(held);
    }
}

void ParallelTransfer::fail(std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = failure;
        }
    }
    stop_.request_stop();
}

} // namespace vidmora
