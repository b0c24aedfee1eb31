#include "RowState.h"

#include "download/DownloadEvent.h"

#include <algorithm>

namespace vidmora {

namespace {
const QString kRetryingText = QStringLiteral("Retrying");

// The number of a "57%" text, or -1 when the text is no percentage.
int percent_of(const QString& text) {
    if (!text.endsWith(QLatin1Char('%'))) {
        return -1;
    }
    bool ok = false;
    const int value = text.left(text.size() - 1).toInt(&ok);
    return ok ? value : -1;
}
} // namespace

RowState row_state(const TItem& item, const RowFacts& facts) {
    switch (item.status) {
    case kStatusDownloading:
        if (item.converting) {
            return RowState::Converting;
        }
        if (facts.progressText == kRetryingText) {
            return RowState::Retrying;
        }
        return facts.stalled ? RowState::Stalled : RowState::Downloading;
    case kStatusDone:
        // A finished run that still carries a reason kept the download unconverted.
        return item.error.empty() ? RowState::Done : RowState::DoneNotConverted;
    default:
        if (facts.queued) {
            return RowState::Queued;
        }
        if (!item.error.empty() || facts.progressText == QString::fromLatin1(kFailedProgressText)) {
            return RowState::Failed;
        }
        // A row restored from the kept list has no run yet, but what it holds says it was
        // stopped.
        return item.thread_id != 0 || percent_of(facts.progressText) > 0 ? RowState::Stopped
                                                                         : RowState::Waiting;
    }
}

QColor row_state_colour(RowState state) {
    switch (state) {
    case RowState::Waiting:
        return {150, 150, 150};
    case RowState::Queued:
        return {110, 130, 170};
    case RowState::Downloading:
        return {45, 115, 235};
    case RowState::Retrying:
    case RowState::Stalled:
        return {235, 170, 20};
    case RowState::Converting:
        return {150, 80, 215};
    case RowState::Stopped:
        return {120, 120, 120};
    case RowState::Failed:
        return {215, 45, 45};
    case RowState::Done:
        return {35, 160, 70};
    case RowState::DoneNotConverted:
        return {215, 105, 20};
    }
    return {150, 150, 150};
}

int row_state_fill(RowState state, const QString& progressText) {
    switch (state) {
    case RowState::Done:
    case RowState::DoneNotConverted:
    case RowState::Failed:
        return 100;
    case RowState::Waiting:
    case RowState::Queued:
        return 0;
    default:
        break;
    }
    const int percent = percent_of(progressText);
    if (percent < 0) {
        // "Retrying" and other words: the whole bar carries the state's colour.
        return 100;
    }
    return std::clamp(percent, 0, 100);
}

} // namespace vidmora
