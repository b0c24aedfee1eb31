/*
 * Measures a transfer's speed from timed byte totals kept over a sliding window, and turns it into
 * the row's speed and time-left text.
 */
#include "download/TransferRate.h"

#include "text/DecimalSeparator.h"
#include "text/TimeFormat.h"

#include <charconv>
#include <cmath>

namespace vidmora {

namespace {
// The longest time left worth showing (1000 hours); a slower line shows this.
constexpr double kLongestLeft = 3.6e6;

// "592.52 MB/s", below one megabyte a second "48.3 KB/s": bytes, never bits, with the
// decimal separator the sizes use.
std::string SpeedText(double bytesPerSecond) {
    // Decimal units: 592520000 bytes a second gives 592.52 MB/s, 48300 gives 48.3 KB/s and 500
    // gives 0.5 KB/s.
    const bool mega = bytesPerSecond >= 1e6;
    const double value = mega ? bytesPerSecond / 1e6 : bytesPerSecond / 1e3;
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, mega ? 2 : 1)
            .ptr;
    std::string text(buffer, end);
    if (const char separator = DecimalSeparator(); separator != '.') {
        for (char& c : text) {
            if (c == '.') {
                c = separator;
            }
        }
    }
    return text + (mega ? " MB/s" : " KB/s");
}
} // namespace

double TransferRate::sample(Clock::time_point now, std::int64_t received) {
    samples_.emplace_back(now, received);
    // The two newest samples always stay, even when older than the window, so after a 10 s gap the
    // speed is the average since the previous sample.
    while (samples_.size() > 2 && now - samples_.front().first > window_) {
        samples_.pop_front();
    }
    const auto& [then, before] = samples_.front();
    const double seconds = std::chrono::duration<double>(now - then).count();
    // The first sample spans no time, so the first call returns 0.
    return seconds > 0.1 ? static_cast<double>(received - before) / seconds : 0.0;
}

std::string TransferSpeedText(double bytesPerSecond, std::int64_t received,
                              std::int64_t announced) {
    std::string text = SpeedText(bytesPerSecond);
    if (announced > 0 && bytesPerSecond > 0 && received <= announced) {
        // Example: 100 MB announced and 40 MB received at 2 MB/s leave 30 s; the 1000-hour cap
        // keeps the cast to a 32-bit count in range.
        const double left = static_cast<double>(announced - received) / bytesPerSecond;
        text += "  " +
                SecToTime(static_cast<std::int32_t>(std::fmin(std::ceil(left), kLongestLeft))) +
                " left";
    }
    return text;
}

} // namespace vidmora
