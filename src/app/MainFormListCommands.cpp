// The main window's commands on the whole list: start every waiting row, stop every
// running one, retry the failed ones, and clear the finished ones away.
#include "T_mainForm.h"

#include "RowState.h"

#include <QAction>
#include <QTableWidget>

namespace vidmora {

// Gives, in ascending order, the rows whose entry has a title and whose Progress cell holds one of
// `states`. Entries with an empty title are skipped, as in selected_entries().
std::vector<int> T_mainForm::entries_in(std::initializer_list<RowState> states) const {
    std::vector<int> rows;
    // Only indices that have both a row and an entry are looked at.
    const int count = std::min(MainListView_->rowCount(), static_cast<int>(ItemList_.size()));
    for (int row = 0; row < count; ++row) {
        if (ItemList_[row].title.empty()) {
            continue;
        }
        const RowState state = row_state_at(row);
        if (std::find(states.begin(), states.end(), state) != states.end()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Start All and Stop All go by the entries' status, while Retry Failed and Remove Finished go by
// the state shown in the Progress cells.
void T_mainForm::enableListCommands() {
    bool startable = false;
    bool running = false;
    for (const TItem& item : ItemList_) {
        if (!item.title.empty()) {
            startable = startable || item.status == kStatusReady;
            running = running || item.status == kStatusDownloading;
        }
    }
    startAllItem_->setEnabled(startable);
    stopAllItem_->setEnabled(running);
    retryFailedItem_->setEnabled(!entries_in({RowState::Failed}).empty());
    removeFinishedItem_->setEnabled(
        !grabbing_ && !entries_in({RowState::Done, RowState::DoneNotConverted}).empty());
}

// start_entry decides for each row on its own. It launches ready rows with no run and marks ending
// runs to start again once they end; every other row is left alone.
void T_mainForm::StartAllClick() {
    for (std::size_t i = 0; i < ItemList_.size(); ++i) {
        start_entry(static_cast<int>(i));
    }
    showRowStates();
}

// stop_entry takes queued rows out of the queue and stops running ones. It leaves every other row
// as it is.
void T_mainForm::StopAllClick() {
    for (std::size_t i = 0; i < ItemList_.size(); ++i) {
        stop_entry(static_cast<int>(i));
    }
    showRowStates();
}

void T_mainForm::RetryFailedClick() {
    for (int i : entries_in({RowState::Failed})) {
        start_entry(i);
    }
    showRowStates();
}

void T_mainForm::RemoveFinishedClick() {
    if (grabbing_) {
        return;
    }
    const std::vector<int> rows = entries_in({RowState::Done, RowState::DoneNotConverted});
    // Removing from the back keeps the indices still to go valid. For example, with rows {1, 3},
    // removing 1 first would shift the old row 3 down to 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        remove_entry(*row);
    }
    MainListView_->viewport()->update();
    enable_buttons();
}

} // namespace vidmora
