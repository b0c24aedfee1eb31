#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace vidmora {

// A speed limit shared by every transfer of a run and by each of their connections: one
// budget of bytes a second, refilled as time passes. A connection pays here for the bytes it
// has just received before it reads more; while it waits, libcurl reads nothing from its
// socket and TCP slows the server down. The budget goes to the transfers in turn by the bytes
// each has had (fair queueing), so a transfer over four connections gets no more than one
// over a single connection, and a transfer that takes less leaves the rest to the others.
// The rate may change while connections wait: they are woken at once and pay at the new
// rate. Thread-safe.
class BandwidthLimiter {
public:
    // Names the transfer that a connection belongs to: any address unique to it while it runs.
    using Share = const void*;

    // `bytesPerSecond` 0 or less: no limit.
    explicit BandwidthLimiter(std::int64_t bytesPerSecond = 0);

    void setRate(std::int64_t bytesPerSecond);
    std::int64_t rate() const; // 0: no limit

    // Counts `bytes` just received for the transfer `share` and returns once the budget covers
    // them and no transfer that has had less is waiting: true, or false as soon as `stopped`
    // says so (it is asked at least every 50 ms while waiting).
    bool take(std::int64_t bytes, Share share, const std::function<bool()>& stopped);

    // The receive buffer a connection should read with at the present rate, at most
    // `largest`: one read of a large buffer at a low rate would leave the connection silent
    // for long, and the limit would be kept only on average over a long time.
    long receiveBufferBytes(long largest) const;

private:
    using Clock = std::chrono::steady_clock;

    // Adds the budget that the time since the last call brought, under mutex_.
    void refill(Clock::time_point now);
    // The turn of a payment for `bytes` by `share`: it is served after every waiting payment
    // with a lower turn. Under mutex_.
    double queue(std::int64_t bytes, Share share);
    void leave(double turn, Share share);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t rate_ = 0;
    double granted_ = 0; // all bytes paid for so far
    double budget_ = 0;  // the bytes the limit has allowed so far
    Clock::time_point refilled_;
    // Fair queueing: each transfer's payments take turns by the bytes it has had.
    double served_ = 0;                    // the turn of the last payment served
    std::map<Share, double> nextTurn_;     // per transfer: the turn its next payment takes
    std::multimap<double, Share> waiting_; // payments not yet served, by turn
};

} // namespace vidmora
