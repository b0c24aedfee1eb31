#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace vidmora {

// The speed of a transfer over its last few seconds: steady enough to read, quick
// enough to follow a change of the line.
class TransferRate {
public:
    using Clock = std::chrono::steady_clock;

    explicit TransferRate(Clock::duration window = std::chrono::seconds(3)) : window_(window) {}

    // Records the bytes received so far at `now` and returns the bytes per second over
    // the window; 0 until the samples span a tenth of a second.
    double sample(Clock::time_point now, std::int64_t received);

private:
    Clock::duration window_;
    std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
};

// "1.25 MB/s" (or "480.0 KB/s" below a megabyte a second), followed by "  00:00:15 left" when the
// size is announced, the speed is not zero and the body is not yet over its announced size.
std::string TransferSpeedText(double bytesPerSecond, std::int64_t received, std::int64_t announced);

} // namespace vidmora
