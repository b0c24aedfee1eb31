// The main window's row states: each row's Progress cell carries the state its entry is
// in, and a run that has been silent for a while is shown as stalled.
#include "T_mainForm.h"

#include "ProgressCellDelegate.h"
#include "RowState.h"
#include "download/DownloadEvent.h"
#include "download/convert/OutputFormat.h"

#include <QTableWidget>
#include <QTimer>

namespace vidmora {

namespace {
// duration_cast truncates toward zero, so 2.9 s of silence shows as 2.
int seconds_between(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}
} // namespace

// The timer checks four times per silence period, but never faster than every 50 ms. For example,
// 10000 ms ticks every 2500 ms, while 100 ms gives 25 and so ticks every 50 ms.
void T_mainForm::set_stall_after(std::chrono::milliseconds silence) {
    stallAfter_ = silence;
    stallTimer_->setInterval(std::max<int>(50, static_cast<int>(silence.count() / 4)));
}

// The state is the int stored under kStateRole in the Progress cell. A row without that cell reads
// as RowState value 0.
RowState T_mainForm::row_state_at(int row) const {
    const QTableWidgetItem* cell = MainListView_->item(row, kProgressColumn);
    return static_cast<RowState>(
        cell != nullptr ? cell->data(ProgressCellDelegate::kStateRole).toInt() : 0);
}

// Gathers the cell text, the queue state and the run's silence into RowFacts, lets row_state()
// choose the state, and then stores that state and a matching tool tip on the Progress cell.
void T_mainForm::showRowState(int row) {
    QTableWidgetItem* cell = MainListView_->item(row, kProgressColumn);
    // A row with no entry behind it keeps whatever it shows.
    if (cell == nullptr || row >= static_cast<int>(ItemList_.size())) {
        return;
    }
    const TItem& item = ItemList_[row];
    RowFacts facts;
    facts.progressText = cell->text();
    facts.queued = runs_->state(item.thread_id) == RunOwner::RunState::Queued;
    const auto now = std::chrono::steady_clock::now();
    auto heard = lastHeard_.end();
    if (item.status == kStatusDownloading) {
        // A run not heard from yet counts from the moment its row first shows it running.
        heard = lastHeard_.try_emplace(item.thread_id, now).first;
        // The row counts as stalled once the silence reaches stallAfter_, which may be exactly
        // equal to it.
        facts.stalled = now - heard->second >= stallAfter_;
    }
    const RowState state = row_state(item, facts);
    // By default the tool tip is the entry's error; Converting, Queued and Stalled replace it with
    // their own explanation.
    QString toolTip = QString::fromStdString(item.error);
    if (state == RowState::Converting) {
        const OutputFormat* format = FindOutputFormat(item.format);
        toolTip = QStringLiteral("Converting to %1")
                      .arg(QString::fromLatin1(format != nullptr ? format->shortName : ""));
    } else if (state == RowState::Queued) {
        const int limit = runs_->limit();
        toolTip = QStringLiteral("Queued: %1 download%2 at most run at once; it starts when one "
                                 "of them ends")
                      .arg(limit)
                      .arg(limit == 1 ? QString() : QStringLiteral("s"));
    } else if (state == RowState::Stalled) {
        toolTip = QStringLiteral("No data for %1 s: waiting for the server")
                      .arg(seconds_between(heard->second, now));
    }
    if (cell->data(ProgressCellDelegate::kStateRole) != static_cast<int>(state)) {
        cell->setData(ProgressCellDelegate::kStateRole, static_cast<int>(state));
    }
    if (cell->toolTip() != toolTip) {
        cell->setToolTip(toolTip);
    }
    // Any downloading row that is shown restarts the timer. checkStalls() stops it again once no
    // entry is downloading.
    if (item.status == kStatusDownloading && !stallTimer_->isActive()) {
        stallTimer_->start();
    }
}

void T_mainForm::showRowStates() {
    for (int row = 0; row < MainListView_->rowCount(); ++row) {
        showRowState(row);
    }
}

void T_mainForm::showRowEvent(int row, const DownloadEvent& event) {
    // Any sign of the transfer moving counts as hearing from the run.
    if (event.finished) {
        lastHeard_.erase(event.key);
    } else if (event.status || event.progressText || event.sizeText || event.speedText) {
        lastHeard_[event.key] = std::chrono::steady_clock::now();
    }
    showRowState(row);
}

// Runs on each timer tick, so a silent run turns stalled, and its seconds keep counting, without
// any event arriving.
void T_mainForm::checkStalls() {
    bool running = false;
    for (int row = 0; row < MainListView_->rowCount(); ++row) {
        if (row < static_cast<int>(ItemList_.size()) &&
            ItemList_[row].status == kStatusDownloading) {
            running = true;
            showRowState(row);
        }
    }
    if (!running) {
        stallTimer_->stop();
    }
}

} // namespace vidmora
