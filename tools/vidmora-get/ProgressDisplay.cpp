/*
 * Builds and prints the progress line of one download. The worker thread feeds byte counts into
 * atomics through transfer(), while the main loop calls refresh() on its own thread. refresh()
 * redraws at most every 200 ms on a terminal or every second otherwise, summarize() runs once the
 * transfer is whole, and clearLine() runs before other output. line() picks the text: a bar and
 * figures while bytes arrive, then "Converting" with the run's percentage, or "Finishing".
 */
#include "ProgressDisplay.h"

#include "download/DownloadProgress.h"
#include "text/FmtFileSize.h"

#include <cmath>

namespace vidmora::get {

namespace {

constexpr auto kTerminalInterval = std::chrono::milliseconds(200);
constexpr auto kPlainInterval = std::chrono::seconds(1);
constexpr int kBarWidth = 24;

// The clamp keeps the bar 24 cells wide. For example, 0.5 gives 12 '#' and 12 '.', and more bytes
// than announced gives a full bar rather than a negative fill.
std::string Bar(double fraction) {
    fraction = std::fmin(std::fmax(fraction, 0.0), 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out, bool terminal, bool converts)
    : out_(out), terminal_(terminal), converts_(converts) {}

void ProgressDisplay::transfer(std::int64_t received, std::int64_t announced, bool done) {
    received_ = received;
    announced_ = announced;
    if (done && !transferDone_) {
        // Only the first report with done set records the time, measured from the display's
        // creation.
        took_ = (Clock::now() - begun_).count();
        transferDone_ = true;
    }
}

std::string ProgressDisplay::line(Clock::time_point now) {
    if (transferDone_) {
        if (converts_) {
            return "Converting " + (progressText_.empty() ? std::string("0%") : progressText_);
        }
        return "Finishing";
    }
    // The atomics are read once, so the percentage, sizes and speed all describe the same moment.
    const std::int64_t received = received_;
    const std::int64_t announced = announced_;
    const double speed = rate_.sample(now, received);
    std::string text;
    if (announced > 0) {
        // The bar only where it is redrawn in place; a log gets the figures alone.
        if (terminal_) {
            text = Bar(static_cast<double>(received) / static_cast<double>(announced)) + " ";
        }
        text += PercentText(received, announced) + "  " + FmtFileSize(received) + " of " +
                FmtFileSize(announced);
    } else {
        text = FmtFileSize(received);
    }
    return text + "  " + TransferSpeedText(speed, received, announced);
}

void ProgressDisplay::refresh(bool force) {
    // Until the first byte arrives nothing is drawn, not even on force.
    if (!transferDone_ && received_ == 0) {
        return; // nothing to tell before the first bytes
    }
    const auto now = Clock::now();
    // With force the interval is ignored; otherwise a call within 200 ms (terminal) or 1 s (plain)
    // of the last draw does nothing.
    if (!force && now - lastDrawn_ < (terminal_ ? kTerminalInterval : kPlainInterval)) {
        return;
    }
    const std::string text = line(now);
    lastDrawn_ = now;
    if (terminal_) {
        // "\r" returns to the start of the line and ESC[K erases what is left, so a shorter line
        // leaves no tail of the old one.
        std::fprintf(out_, "\r%s\x1b[K", text.c_str());
        lineOpen_ = true;
    } else if (text != lastLine_) {
        std::fprintf(out_, "%s\n", text.c_str());
    }
    lastLine_ = text;
    std::fflush(out_);
}

void ProgressDisplay::summarize() {
    if (!transferDone_ || summaryShown_) {
        return;
    }
    summaryShown_ = true;
    clearLine();
    const double seconds = std::chrono::duration<double>(Clock::duration(took_.load())).count();
    std::fprintf(out_, "Downloaded %s in %.2f s\n", FmtFileSize(received_).c_str(), seconds);
    std::fflush(out_);
    // With lastDrawn_ at the epoch, now minus it exceeds either interval, so the next refresh
    // draws at once.
    lastDrawn_ = {}; // what follows is drawn at once
}

void ProgressDisplay::clearLine() {
    if (lineOpen_) {
        std::fputs("\r\x1b[K", out_);
        std::fflush(out_);
        lineOpen_ = false;
    }
}

} // namespace vidmora::get
