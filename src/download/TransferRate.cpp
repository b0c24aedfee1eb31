#include "download/TransferRate.h"

#include "text/FmtFileSize.h"
#include "text/TimeFormat.h"

#include <cmath>

namespace vidmora {

namespace {
// The longest time left worth showing (1000 hours); a slower line shows this.
constexpr double kLongestLeft = 3.6e6;
} // namespace

double TransferRate::sample(Clock::time_point now, std::int64_t received) {
    samples_.emplace_back(now, received);
    while (samples_.size() > 2 && now - samples_.front().first > window_) {
        samples_.pop_front();
    }
    const auto& [then, before] = samples_.front();
    const double seconds = std::chrono::duration<double>(now - then).count();
    return seconds > 0.1 ? static_cast<double>(received - before) / seconds : 0.0;
}

std::string TransferSpeedText(double bytesPerSecond, std::int64_t received,
                              std::int64_t announced) {
    std::string text = FmtFileSize(static_cast<std::int64_t>(bytesPerSecond)) + "/s";
    if (announced > 0 && bytesPerSecond > 0 && received <= announced) {
        const double left = static_cast<double>(announced - received) / bytesPerSecond;
        text += "  " +
                SecToTime(static_cast<std::int32_t>(std::fmin(std::ceil(left), kLongestLeft))) +
                " left";
    }
    return text;
}

} // namespace vidmora
