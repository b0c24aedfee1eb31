/*
 * Turns the transfer observer's calls into speed events for one row, dropping calls that come too
 * early or too often, and clearing the text once when the body is complete.
 */
#include "download/TransferSpeedReport.h"

#include <utility>

namespace vidmora {

namespace {
// The first figure waits this long: a speed from the first packets misleads.
constexpr auto kSettle = std::chrono::milliseconds(250);
} // namespace

void TransferSpeedReport::transfer(std::int64_t received, std::int64_t announced, bool done) {
    const Clock::time_point now = Clock::now();
    if (done) {
        if (shown_) {
            post(std::string());
            shown_ = false;
        }
        return;
    }
    if (started_ == Clock::time_point{}) {
        started_ = now;
        rate_.sample(now, received);
        return;
    }
    // Dropped calls add no sample to rate_, so the speed is measured only between the start and
    // the figures actually posted.
    if (now - started_ < kSettle || (shown_ && now - lastPosted_ < interval_)) {
        return;
    }
    lastPosted_ = now;
    post(TransferSpeedText(rate_.sample(now, received), received, announced));
    shown_ = true;
}

void TransferSpeedReport::post(std::string text) {
    DownloadEvent event;
    event.key = key_;
    event.speedText = std::move(text);
    sink_.post(std::move(event));
}

} // namespace vidmora
