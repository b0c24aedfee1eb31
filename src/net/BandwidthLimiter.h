#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vidmora {

// A speed limit shared by every transfer of a run and by each of their connections: one
// budget of bytes a second, refilled as time passes. A connection pays here for the bytes it
// has just received before it reads more; while it waits, libcurl reads nothing from its
// socket and TCP slows the server down. Connections are served in the order they paid, so
// each gets an even share, and a connection that receives less leaves the rest to the
// others. The rate may change while connections wait: they are woken at once and pay at the
// new rate. Thread-safe.
class BandwidthLimiter {
public:
    // `bytesPerSecond` 0 or less: no limit.
    explicit BandwidthLimiter(std::int64_t bytesPerSecond = 0);

    void setRate(std::int64_t bytesPerSecond);
    std::int64_t rate() const; // 0: no limit

    // Counts `bytes` just received and returns once the budget covers them: true, or false
    // as soon as `stopped` says so (it is asked at least every 50 ms while waiting).
    bool take(std::int64_t bytes, const std::function<bool()>& stopped);

    // The receive buffer a connection should read with at the present rate, at most
    // `largest`: one read of a large buffer at a low rate would leave the connection silent
    // for long, and the limit would be kept only on average over a long time.
    long receiveBufferBytes(long largest) const;

private:
    using Clock = std::chrono::steady_clock;

    // Adds the budget that the time since the last call brought, under mutex_.
    void refill(Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable rateChanged_;
    std::int64_t rate_ = 0;
    std::int64_t taken_ = 0; // all bytes paid for, or promised, so far
    double budget_ = 0;      // the bytes the limit has allowed so far
    Clock::time_point refilled_;
};

} // namespace vidmora
