#include "download/DownloadProgress.h"

#include "intake/TItem.h"
#include "text/FmtFileSize.h"

#include <cmath>
#include <utility>

namespace vidmora {

namespace {

// Announced bodies up to this size show no percentage: too small to be worth it.
constexpr std::int64_t kSmallBody = 500;

// The number of a Progress text such as "57%", or nullopt when it holds no number.
std::optional<int> CounterOf(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != '%') {
            digits += c;
        }
    }
    if (digits.empty() || digits.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string PercentText(std::int64_t received, std::int64_t total) {
    // nearbyint under the default rounding mode sends halves to the even neighbour.
    double percent = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    return std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%";
}

DownloadProgress::DownloadProgress(std::int64_t entrySize, std::string shownProgress)
    : entrySize_(entrySize), shownProgress_(std::move(shownProgress)) {
    counter_ = CounterOf(shownProgress_).value_or(0);
}

DownloadProgress::Texts DownloadProgress::work(std::int64_t received) {
    Texts texts;
    if (entrySize_ == kSizeUnknown) {
        // Counting display: one step per event, "1%".."100%" and round again; the Size
        // column carries the real information, the bytes received so far.
        total_ = received;
        counter_ = counter_ == 100 ? 1 : counter_ + 1;
        texts.progressText = show(std::to_string(counter_) + "%");
        texts.sizeText = showSize(total_);
    } else if (totalSize_ > kSmallBody) {
        texts.progressText = show(PercentText(received, totalSize_));
    }
    return texts;
}

DownloadProgress::Texts DownloadProgress::segment(std::int64_t bytes, int segmentsDone,
                                                  int segmentsTotal) {
    Texts texts;
    if (segmentsTotal > 0) {
        texts.progressText = show(PercentText(segmentsDone, segmentsTotal));
    }
    texts.sizeText = showSize(bytes);
    return texts;
}

std::optional<std::string> DownloadProgress::showSize(std::int64_t bytes) {
    std::string size = FmtFileSize(bytes);
    if (size == shownSize_) {
        return std::nullopt;
    }
    shownSize_ = size;
    return size;
}

std::optional<std::string> DownloadProgress::show(const std::string& progressText) {
    if (progressText == shownProgress_) {
        return std::nullopt;
    }
    shownProgress_ = progressText;
    if (auto counter = CounterOf(progressText)) {
        counter_ = *counter;
    }
    return progressText;
}

} // namespace vidmora
