#pragma once

#include "download/TransferRate.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vidmora::get {

// Shows how a download goes on stderr: on a terminal one bar line redrawn in place
// (percentage, size, speed, time left); otherwise plain lines, at most about one a
// second, so that logs stay readable. A whole transfer leaves one line that says how long
// it took, before the finishing stage begins.
class ProgressDisplay {
public:
    using Clock = std::chrono::steady_clock;

    ProgressDisplay(std::FILE* out, bool terminal, bool converts);

    // The transfer's bytes; called on the worker's thread. The time of the transfer counts from
    // the display's creation.
    void transfer(std::int64_t received, std::int64_t announced, bool done);
    // The row's Progress text, which shows the conversion's percentage after the transfer.
    void progressText(const std::string& text) { progressText_ = text; }

    // Draws the current state when it is due (or at once with `force`).
    void refresh(bool force = false);
    // Once the transfer is whole: one line with its size and time (only the first call).
    void summarize();
    // Ends the bar line so that other output starts on a line of its own.
    void clearLine();

    // The text of the progress line for the current state (no line break).
    std::string line(Clock::time_point now);

private:
    std::FILE* out_;
    bool terminal_;
    bool converts_;
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> announced_{-1};
    std::atomic<bool> transferDone_{false};
    const Clock::time_point begun_ = Clock::now();
    std::atomic<Clock::duration::rep> took_{0}; // the transfer's time, once done
    bool summaryShown_ = false;
    std::string progressText_;
    TransferRate rate_;
    Clock::time_point lastDrawn_{};
    std::string lastLine_;
    bool lineOpen_ = false;
};

} // namespace vidmora::get
