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
        const std::int64_t rate = std::max<std::int64_t>(bytesPerSecond, 0);
        if (rate_ == 0 && rate > 0) {
            // A limit that begins now owes nothing for the bytes received without one.
            budget_ = static_cast<double>(taken_);
        }
        rate_ = rate;
    }
    rateChanged_.notify_all();
}

std::int64_t BandwidthLimiter::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

bool BandwidthLimiter::take(std::int64_t bytes, const std::function<bool()>& stopped) {
    std::unique_lock lock(mutex_);
    refill(Clock::now());
    taken_ += bytes;
    const std::int64_t paidUpTo = taken_;
    while (rate_ > 0 && budget_ < static_cast<double>(paidUpTo)) {
        if (stopped && stopped()) {
            return false;
        }
        const auto missing = std::chrono::duration<double>(
            (static_cast<double>(paidUpTo) - budget_) / static_cast<double>(rate_));
        rateChanged_.wait_for(
            lock, std::min<Clock::duration>(std::chrono::duration_cast<Clock::duration>(missing) +
                                                Clock::duration(1),
                                            kLongestWait));
        refill(Clock::now());
    }
    return true;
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
        // Without a limit everything is allowed at once.
        budget_ = static_cast<double>(taken_);
    } else if (now > refilled_) {
        const double seconds = std::chrono::duration<double>(now - refilled_).count();
        const double kept = static_cast<double>(taken_) + kKeptSeconds * static_cast<double>(rate_);
        budget_ = std::min(budget_ + seconds * static_cast<double>(rate_), kept);
    }
    refilled_ = std::max(refilled_, now);
}

} // namespace vidmora
