#pragma once

#include "download/DownloadEvent.h"
#include "download/TransferRate.h"

#include <chrono>
#include <cstdint>

namespace vidmora {

// Watches a run's transfer (as a TDownloadThread transfer observer, on the worker's
// thread) and tells the row its speed and time left: a DownloadEvent with `speedText`
// from a quarter second into the transfer, at most once per interval while the body
// arrives, and an empty text once it is complete, so that the row never shows a speed
// during the conversion.
class TransferSpeedReport {
public:
    using Clock = TransferRate::Clock;

    TransferSpeedReport(DownloadSink& sink, std::uint32_t key,
                        Clock::duration interval = std::chrono::milliseconds(500))
        : sink_(sink), key_(key), interval_(interval) {}

    void transfer(std::int64_t received, std::int64_t announced, bool done);

private:
    void post(std::string text);

    DownloadSink& sink_;
    std::uint32_t key_;
    Clock::duration interval_;
    TransferRate rate_;
    Clock::time_point started_{};
    Clock::time_point lastPosted_{};
    bool shown_ = false;
};

} // namespace vidmora
