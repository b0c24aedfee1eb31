// The main window's download list: entries, rows, the command rule and the commands.
#include "T_mainForm.h"

#include "FolderEdit.h"
#include "ListColumn.h"
#include "MessagePresenter.h"
#include "QueuedDownloadSink.h"
#include "T_InfoForm.h"
#include "T_limitsForm.h"
#include "T_proxyForm.h"
#include "UrlOpener.h"
#include "download/ApplyDownloadEvent.h"
#include "text/FmtFileSize.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace vidmora {

namespace {
// The Progress text of a stopped run until it has ended.
constexpr const char* kStoppingText = "Stopping";
// The Progress text of an entry waiting in the queue.
constexpr const char* kQueuedText = "Queued";

QString size_text(std::int64_t size) {
    if (size == kSizeUnknown) {
        return QStringLiteral("chunked");
    }
    // A playlist stream has no size until its segments arrive; the run then shows the
    // bytes so far.
    if (size == kSizePlaylist) {
        return QStringLiteral("stream");
    }
    return QString::fromStdString(FmtFileSize(size));
}
} // namespace

bool T_mainForm::add_item(int server, const QString& link) {
    TItem item;
    item.enabled = 1;
    item.id = static_cast<std::int32_t>(ItemList_.size());
    item.thread_id = 0;
    item.link = link.toStdString();
    item.server = server;
    ItemList_.push_back(std::move(item));
    return true;
}

void T_mainForm::setRowTexts(int row, const TItem& item, const QString& progress) {
    const QString texts[kListColumnCount] = {QString::fromStdString(item.title),
                                             size_text(item.size), progress};
    for (int column = 0; column < kListColumnCount; ++column) {
        auto* cell = new QTableWidgetItem(texts[column]);
        if (column == kProgressColumn) {
            cell->setTextAlignment(Qt::AlignCenter);
        }
        MainListView_->setItem(row, column, cell);
    }
    setRowToolTip(row, QString::fromStdString(item.error));
    showRowState(row);
}

void T_mainForm::setCellText(int row, ListColumn column, const std::string& text) {
    if (QTableWidgetItem* cell = MainListView_->item(row, column)) {
        cell->setText(QString::fromStdString(text));
    }
}

void T_mainForm::setRowToolTip(int row, const QString& text) {
    for (int column = 0; column < kListColumnCount; ++column) {
        if (QTableWidgetItem* cell = MainListView_->item(row, column)) {
            cell->setToolTip(text);
        }
    }
}

void T_mainForm::add_list_row(const TItem& item) {
    const int row = MainListView_->rowCount();
    MainListView_->insertRow(row);
    setRowTexts(row, item, QStringLiteral("0%"));
    select_row(row);
    MainListView_->scrollToItem(MainListView_->item(row, kVideoColumn));
    MainListView_->setFocus();
    enable_buttons();
    list_changed();
}

int T_mainForm::selected_index() const {
    // The row the user last clicked (or right-clicked) when it is among the selected ones,
    // otherwise the first selected row.
    const QModelIndex current = MainListView_->currentIndex();
    if (current.isValid() && MainListView_->selectionModel()->isRowSelected(current.row())) {
        return current.row();
    }
    const std::vector<int> rows = selected_entries();
    return rows.empty() ? -1 : rows.front();
}

std::optional<int> T_mainForm::selected_entry() const {
    const int row = selected_index();
    if (row < 0 || row >= static_cast<int>(ItemList_.size())) {
        return std::nullopt;
    }
    return row;
}

std::vector<int> T_mainForm::selected_entries() const {
    std::vector<int> rows;
    const int entries = static_cast<int>(ItemList_.size());
    for (const QModelIndex& index : MainListView_->selectionModel()->selectedRows()) {
        if (index.row() < entries && !ItemList_[index.row()].title.empty()) {
            rows.push_back(index.row());
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void T_mainForm::select_row(int row) {
    if (row < 0) {
        MainListView_->clearSelection();
        MainListView_->setCurrentItem(nullptr);
    } else {
        // Only this row, whatever modifier keys are held: the list's own selectRow() would
        // add to an extended selection under Ctrl or Shift.
        const QModelIndex index = MainListView_->model()->index(row, kVideoColumn);
        MainListView_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void T_mainForm::enable_buttons() {
    bool start = false;
    bool stop = false;
    bool remove = false;
    for (int i : selected_entries()) {
        const TItem& item = ItemList_[i];
        const int status = item.status;
        // A stopped run is still the entry's until it has ended, its last event delivered or
        // not: Start then waits for that end (Stop takes such a wish back), and nothing else
        // may touch its files. An entry waiting in the queue may be taken out of it.
        const RunOwner::RunState run = runs_->state(item.thread_id);
        const bool ending = run == RunOwner::RunState::Ending;
        const bool queued = run == RunOwner::RunState::Queued;
        const bool startWaits = startWhenEnded_.count(item.thread_id) != 0;
        // While a grab runs the entry being grabbed is the last one, without a row:
        // nothing may move it, so only Remove waits; the other rows stay usable.
        remove = remove || (status != kStatusDownloading &&
                            (run == RunOwner::RunState::None || queued) && !grabbing_);
        start = start || (status == kStatusReady && run == RunOwner::RunState::None) ||
                (ending && !startWaits);
        stop = stop || queued || (status == kStatusDownloading && (!ending || startWaits));
    }
    const std::optional<int> i = selected_entry();
    const bool done = i && !ItemList_[*i].title.empty() && ItemList_[*i].status == kStatusDone;
    StartAdvToolButton_->setEnabled(start);
    StopAdvToolButton_->setEnabled(stop);
    RemoveAdvToolButton_->setEnabled(remove);
    PlayAdvToolButton_->setEnabled(done);
    OpenAdvToolButton_->setEnabled(done);
    startItem_->setEnabled(start);
    stopItem_->setEnabled(stop);
    removeItem_->setEnabled(remove);
    playItem_->setEnabled(done);
    openVideoItem_->setEnabled(done);
    enableListCommands();
}

void T_mainForm::StartAdvToolButtonClick() {
    for (int i : selected_entries()) {
        start_entry(i);
    }
    showRowStates();
}

void T_mainForm::StopAdvToolButtonClick() {
    for (int i : selected_entries()) {
        stop_entry(i);
    }
    showRowStates();
}

void T_mainForm::RemoveAdvToolButtonClick() {
    const std::vector<int> rows = selected_entries();
    if (grabbing_ || rows.empty()) {
        return;
    }
    int removed = 0;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // A run, ending ones too, owns its entry and files until it has ended.
        const TItem& item = ItemList_[*row];
        const RunOwner::RunState run = runs_->state(item.thread_id);
        if (item.status != kStatusDownloading &&
            (run == RunOwner::RunState::None || run == RunOwner::RunState::Queued)) {
            runs_->dequeue(item.thread_id);
            remove_entry(*row);
            ++removed;
        }
    }
    if (removed == 0) {
        return;
    }
    // The row that moved into the first removed one's place takes the selection, or the
    // new last row when the list ended there.
    select_row(std::min(rows.front(), MainListView_->rowCount() - 1));
    MainListView_->viewport()->update();
    enable_buttons();
}

void T_mainForm::start_entry(int i) {
    const TItem& item = ItemList_[i];
    if (item.title.empty()) {
        return;
    }
    const RunOwner::RunState run = runs_->state(item.thread_id);
    if (run == RunOwner::RunState::Ending) {
        // The run that is ending still owns the file and has its last word to say (what it
        // kept): the new run starts from that, once it has ended.
        startWhenEnded_.insert(item.thread_id);
        enable_buttons();
        return;
    }
    if (item.status == kStatusReady && run == RunOwner::RunState::None) {
        launch_entry(i);
    }
}

void T_mainForm::launch_entry(int i) {
    TItem& item = ItemList_[i];
    // A save folder that is missing (the documents folder of a fresh account too) is
    // made now; one that cannot be made fails the entry with that reason.
    const QString folder = QString::fromStdString(item.saveto);
    if (!QDir().mkpath(folder)) {
        item.error = "Cannot create the save folder \"" +
                     QDir::toNativeSeparators(folder).toStdString() + "\"";
        setCellText(i, kProgressColumn, "Failed");
        setRowToolTip(i, QString::fromStdString(item.error));
        messages_->show_error(QStringLiteral("Error"), QString::fromStdString(item.error));
        return;
    }
    item.error.clear();
    const std::uint32_t previousKey = item.thread_id;
    item.thread_id = runs_->startOrQueue(item, client_settings());
    if (runs_->state(item.thread_id) == RunOwner::RunState::Queued) {
        // It waits for a place, still ready; Stop takes it out of the queue again.
        if (previousKey != item.thread_id) {
            const QTableWidgetItem* cell = MainListView_->item(i, kProgressColumn);
            textBeforeQueue_[item.thread_id] = cell != nullptr ? cell->text() : QString();
        }
        setCellText(i, kProgressColumn, kQueuedText);
        showRowState(i); // says why in the tool tip
    } else {
        textBeforeQueue_.erase(item.thread_id);
        item.status = kStatusDownloading;
        setRowToolTip(i, QString());
    }
    enable_buttons();
    list_changed();
}

void T_mainForm::stop_entry(int i) {
    TItem& item = ItemList_[i];
    const std::uint32_t key = item.thread_id;
    if (runs_->state(key) == RunOwner::RunState::Queued) {
        runs_->dequeue(key);
        auto before = textBeforeQueue_.find(key);
        setCellText(i, kProgressColumn,
                    before != textBeforeQueue_.end() ? before->second.toStdString() : "0%");
        if (before != textBeforeQueue_.end()) {
            textBeforeQueue_.erase(before);
        }
        setRowToolTip(i, QString::fromStdString(item.error));
        enable_buttons();
        return;
    }
    if (item.status != kStatusDownloading) {
        return;
    }
    // The entry stays the run's until the run has ended and said what it kept.
    startWhenEnded_.erase(key);
    if (runs_->state(key) == RunOwner::RunState::Running) {
        runs_->stop(key);
        setCellText(i, kProgressColumn, kStoppingText);
    }
    enable_buttons();
}

void T_mainForm::remove_entry(int i) {
    // Its part goes with it (never a finished file).
    delete_part_of(ItemList_[i]);
    ItemList_.erase(ItemList_.begin() + i);
    for (std::size_t k = i; k < ItemList_.size(); ++k) {
        ItemList_[k].id = static_cast<std::int32_t>(k);
    }
    MainListView_->removeRow(i);
    list_changed();
}

QString T_mainForm::existing_file_of(int i) {
    const TItem& item = ItemList_[i];
    const QString path = QDir::cleanPath(
        QDir(QString::fromStdString(item.saveto)).filePath(QString::fromStdString(item.filename)));
    if (!QFileInfo::exists(path)) {
        messages_->show_error(QStringLiteral("Error"),
                              QStringLiteral("The file \"%1\" is not there any more: it was "
                                             "moved or deleted.")
                                  .arg(QDir::toNativeSeparators(path)));
        return {};
    }
    return path;
}

void T_mainForm::openDesktop(const QUrl& url) {
    if (!services_.opener.open_url(url)) {
        messages_->show_error(QStringLiteral("Error"),
                              QStringLiteral("The desktop has no program to open \"%1\".")
                                  .arg(url.isLocalFile()
                                           ? QDir::toNativeSeparators(url.toLocalFile())
                                           : url.toDisplayString()));
    }
}

void T_mainForm::PlayAdvToolButtonClick() {
    const std::optional<int> i = selected_entry();
    if (!i || ItemList_[*i].status != kStatusDone) {
        return;
    }
    const QString path = existing_file_of(*i);
    if (!path.isEmpty()) {
        openDesktop(QUrl::fromLocalFile(path));
    }
}

void T_mainForm::OpenAdvToolButtonClick() {
    const std::optional<int> i = selected_entry();
    if (!i || ItemList_[*i].status != kStatusDone) {
        return;
    }
    const QString path = existing_file_of(*i);
    if (path.isEmpty()) {
        return;
    }
    services_.opener.show_in_folder(path, [self = QPointer<T_mainForm>(this), path](bool shown) {
        if (self && !shown) {
            self->messages_->show_error(
                QStringLiteral("Error"),
                QStringLiteral("The desktop has no program to show the folder of \"%1\".")
                    .arg(QDir::toNativeSeparators(path)));
        }
    });
}

void T_mainForm::OpenLabelClick() {
    openDesktop(QUrl::fromLocalFile(SaveAdvDirectoryEdit_->text()));
}

void T_mainForm::VideoInfoClick() {
    const std::optional<int> i = selected_entry();
    if (!i) {
        return;
    }
    infoForm_.show_item(ItemList_[*i], row_speed(*i));
    showCentred(infoForm_);
}

void T_mainForm::showCentred(QWidget& window) {
    window.move(frameGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
    window.raise();
    window.activateWindow();
}

HttpClientSettings T_mainForm::client_settings() const {
    HttpClientSettings client;
    client.proxy = proxyForm_.proxy_settings();
    client.bandwidth = bandwidth_;
    return client;
}

void T_mainForm::ProxySettingsClick() {
    showCentred(proxyForm_);
}

void T_mainForm::LimitsClick() {
    limitsForm_->show_limits(DownloadLimits::read(services_.settings));
    showCentred(*limitsForm_);
}

void T_mainForm::apply_limits(const DownloadLimits& limits) {
    bandwidth_->setRate(std::int64_t{limits.kilobytesPerSecond} * 1024);
    runs_->setLimit(limits.atOnce);
    showRowStates();
    enable_buttons();
}

void T_mainForm::apply_download_event(const DownloadEvent& event) {
    if (event.ended) {
        runEnded(event.key);
        return;
    }
    auto found = std::find_if(ItemList_.begin(), ItemList_.end(),
                              [&](const TItem& item) { return item.thread_id == event.key; });
    if (event.key == 0 || found == ItemList_.end()) {
        return;
    }
    const int row = static_cast<int>(found - ItemList_.begin());
    const DownloadRowChange change = ApplyDownloadEvent(*found, event);
    list_changed();
    if (change.sizeText) {
        setCellText(row, kSizeColumn, *change.sizeText);
    }
    if (change.progressText) {
        setCellText(row, kProgressColumn, *change.progressText);
    }
    if (change.errorChanged) {
        setRowToolTip(row, QString::fromStdString(found->error));
    }
    if (event.speedText || event.finished) {
        showRowSpeed(row, event.finished ? std::string() : *event.speedText);
    }
    if (event.finished) {
        notifyRunEnded(*found);
    }
    if (event.message) {
        // Shown after this delivery, so that the rest of it is on screen before the box
        // waits for the user.
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(*event.message)] {
                messages_->show_error(QStringLiteral("Error"), text);
            },
            Qt::QueuedConnection);
    }
    if (change.commandsChanged) {
        enable_buttons();
    }
    showRowEvent(row, event);
}

void T_mainForm::runEnded(std::uint32_t key) {
    auto found = std::find_if(ItemList_.begin(), ItemList_.end(),
                              [&](const TItem& item) { return item.thread_id == key; });
    if (startWhenEnded_.erase(key) != 0 && found != ItemList_.end() &&
        found->status == kStatusReady && !closing_) {
        start_entry(static_cast<int>(found - ItemList_.begin()));
        return;
    }
    enable_buttons();
}

} // namespace vidmora
