#include "net/BandwidthLimiter.h"

#include <algorithm>

namespace vidmora {

namespace {

// A stop is noticed within this time while a connection waits for its budget.
constexpr auto kLongestWait = std::chrono::milliseconds(50);
// Budget left unused, up to a tenth of a second of the rate, is kept for later: a connection
// that paused briefly may catch up, but idle time never buys a long burst over the limit.
constexpr double kKeptSeconds = 0.1;
// A read of at most an eighth of a second's worth at the limit; never below this.
constexpr long kSmallestBuffer = 4 * 1024;
constexpr std::int64_t kReadsPerSecond = 8;

} // namespace

BandwidthLimiter::BandwidthLimiter(std::int64_t bytesPerSecond)
    : rate_(std::max<std::int64_t>(bytesPerSecond, 0)), refilled_(Clock::now()) {}

void BandwidthLimiter::setRate(std::int64_t bytesPerSecond) {
    {
        std::lock_guard lock(mutex_);
        refill(Clock::now());
        rate_ = std::max<std::int64_t>(bytesPerSecond, 0);
    }
    changed_.notify_all();
}

std::int64_t BandwidthLimiter::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

bool BandwidthLimiter::take(std::int64_t bytes, Share share, const std::function<bool()>& stopped) {
    std::unique_lock lock(mutex_);
    if (rate_ == 0 && waiting_.empty()) {
        granted_ += static_cast<double>(bytes);
        return true;
    }
    const double turn = queue(bytes, share);
    while (true) {
        refill(Clock::now());
        // Served when first in turn and the budget is not overdrawn; the payment may overdraw
        // it, and the next one waits until the time has paid for it.
        const bool first = waiting_.begin()->first == turn;
        if (rate_ == 0 || (first && granted_ <= budget_)) {
            break;
        }
        if (stopped && stopped()) {
            leave(turn, share);
            changed_.notify_all();
            return false;
        }
        auto wait = std::chrono::duration_cast<Clock::duration>(kLongestWait);
        if (first) {
            const std::chrono::duration<double> missing((granted_ - budget_) /
                                                        static_cast<double>(rate_));
            wait = std::min(wait, std::chrono::duration_cast<Clock::duration>(missing) +
                                      Clock::duration(1));
        }
        changed_.wait_for(lock, wait);
    }
    granted_ += static_cast<double>(bytes);
    served_ = std::max(served_, turn);
    leave(turn, share);
    changed_.notify_all();
    return true;
}

double BandwidthLimiter::queue(std::int64_t bytes, Share share) {
    // A transfer that was idle starts level with the one last served: time it spent without
    // asking earns it no burst later. Transfers that are behind and not waiting are forgotten.
    for (auto it = nextTurn_.begin(); it != nextTurn_.end();) {
        it = it->second <= served_ ? nextTurn_.erase(it) : std::next(it);
    }
    double& next = nextTurn_[share];
    const double turn = std::max(next, served_);
    next = turn + static_cast<double>(bytes);
    waiting_.emplace(turn, share);
    return turn;
}

void BandwidthLimiter::leave(double turn, Share share) {
    auto [it, last] = waiting_.equal_range(turn);
    while (it != last && it->second != share) {
        ++it;
    }
    if (it != last) {
        waiting_.erase(it);
    }
}

long BandwidthLimiter::receiveBufferBytes(long largest) const {
    std::lock_guard lock(mutex_);
    if (rate_ == 0) {
        return largest;
    }
    return static_cast<long>(std::clamp<std::int64_t>(rate_ / kReadsPerSecond,
                                                      std::min(kSmallestBuffer, largest), largest));
}

void BandwidthLimiter::refill(Clock::time_point now) {
    if (rate_ == 0) {
        // Without a limit everything is allowed at once, and a limit set later owes nothing
        // for what came before it.
        budget_ = granted_;
    } else if (now > refilled_) {
        const double seconds = std::chrono::duration<double>(now - refilled_).count();
        budget_ = std::min(budget_ + seconds * static_cast<double>(rate_),
                           granted_ + kKeptSeconds * static_cast<double>(rate_));
    }
    refilled_ = std::max(refilled_, now);
}

} // namespace vidmora
