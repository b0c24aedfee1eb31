#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vidmora {

// The Size and Progress texts of a downloading row, worked out from the HTTP client's
// events. The worker keeps this state itself (the row's text is not readable from the
// worker's thread) and reports only texts that differ from the ones shown last.
class DownloadProgress {
public:
    struct Texts {
        std::optional<std::string> progressText;
        std::optional<std::string> sizeText;
        bool empty() const { return !progressText && !sizeText; }
    };

    // `entrySize` is the entry's `size`: -1 selects the counting display.
    // `shownProgress` is the Progress text the row shows when the transfer begins.
    explicit DownloadProgress(std::int64_t entrySize, std::string shownProgress = "0%");

    // Begin of a transfer with the announced body size (-1 or 0 when none).
    void begin(std::int64_t announced) { totalSize_ = announced; }

    // A progress event with the body bytes received so far in this transfer.
    Texts work(std::int64_t received);

    // A playlist stream after each segment: the Size column shows the bytes so far, the
    // Progress column the percentage of the segments done.
    Texts segment(std::int64_t bytes, int segmentsDone, int segmentsTotal);

    // Records a Progress text set outside the transfer (for example "0%" before the
    // finishing stage); returns it when it differs from the text shown last.
    std::optional<std::string> show(const std::string& progressText);

    std::int64_t totalSize() const { return totalSize_; }

private:
    std::int64_t entrySize_;
    std::int64_t totalSize_ = 0; // announced by the last begin of a transfer
    std::int64_t total_ = 0;     // bytes so far, counting display only
    int counter_ = 0;            // the counting display's number
    std::string shownProgress_;
    std::string shownSize_;

    std::optional<std::string> showSize(std::int64_t bytes);
};

// "N%" for n of total bytes, rounded to the nearest whole number with halves going to
// the even neighbour; no upper clamp.
std::string PercentText(std::int64_t received, std::int64_t total);

} // namespace vidmora
