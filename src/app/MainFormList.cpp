// The main window's download list: entries, rows, the command rule and the commands.
#include "T_mainForm.h"

#include "FolderEdit.h"
#include "ListColumn.h"
#include "MessagePresenter.h"
#include "QueuedDownloadSink.h"
#include "T_InfoForm.h"
#include "T_proxyForm.h"
#include "UrlOpener.h"
#include "download/ApplyDownloadEvent.h"
#include "text/FmtFileSize.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

namespace vidmora {

namespace {
// The Progress text of a stopped run until it has ended.
constexpr const char* kStoppingText = "Stopping";

QString size_text(std::int64_t size) {
    return size == kSizeUnknown ? QStringLiteral("chunked")
                                : QString::fromStdString(FmtFileSize(size));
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
    const QList<QTableWidgetItem*> selected = MainListView_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

std::optional<int> T_mainForm::selected_entry() const {
    const int row = selected_index();
    if (row < 0 || row >= static_cast<int>(ItemList_.size())) {
        return std::nullopt;
    }
    return row;
}

void T_mainForm::select_row(int row) {
    if (row < 0) {
        MainListView_->clearSelection();
        MainListView_->setCurrentItem(nullptr);
    } else {
        MainListView_->selectRow(row);
    }
}

void T_mainForm::enable_buttons() {
    bool start = false;
    bool stop = false;
    bool remove = false;
    bool done = false;
    const std::optional<int> i = selected_entry();
    if (i && !ItemList_[*i].title.empty()) {
        const TItem& item = ItemList_[*i];
        const int status = item.status;
        // A stopped run is still the entry's until it has ended, its last event delivered or
        // not: Start then waits for that end (Stop takes such a wish back), and nothing else
        // may touch its files.
        const RunOwner::RunState run = runs_->state(item.thread_id);
        const bool ending = run == RunOwner::RunState::Ending;
        const bool startWaits = startWhenEnded_.count(item.thread_id) != 0;
        // While a grab runs the entry being grabbed is the last one, without a row:
        // nothing may move it, so only Remove waits; the other rows stay usable.
        remove = status != kStatusDownloading && run == RunOwner::RunState::None && !grabbing_;
        start =
            (status == kStatusReady && run == RunOwner::RunState::None) || (ending && !startWaits);
        stop = status == kStatusDownloading && (!ending || startWaits);
        done = status == kStatusDone;
    }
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
}

void T_mainForm::StartAdvToolButtonClick() {
    const std::optional<int> i = selected_entry();
    if (!i || ItemList_[*i].title.empty()) {
        return;
    }
    const TItem& item = ItemList_[*i];
    if (runs_->state(item.thread_id) == RunOwner::RunState::Ending) {
        // The run that is ending still owns the file and has its last word to say (what it
        // kept): the new run starts from that, once it has ended.
        startWhenEnded_.insert(item.thread_id);
        enable_buttons();
        return;
    }
    if (item.status == kStatusReady && runs_->state(item.thread_id) == RunOwner::RunState::None) {
        start_entry(*i);
    }
}

void T_mainForm::start_entry(int i) {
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
    item.status = kStatusDownloading;
    item.error.clear();
    item.thread_id = runs_->start(item, client_settings());
    setRowToolTip(i, QString());
    enable_buttons();
    list_changed();
}

void T_mainForm::StopAdvToolButtonClick() {
    const std::optional<int> i = selected_entry();
    if (!i || ItemList_[*i].status != kStatusDownloading) {
        return;
    }
    // The entry stays the run's until the run has ended and said what it kept.
    const std::uint32_t key = ItemList_[*i].thread_id;
    startWhenEnded_.erase(key);
    if (runs_->state(key) == RunOwner::RunState::Running) {
        runs_->stop(key);
        setCellText(*i, kProgressColumn, kStoppingText);
    }
    enable_buttons();
}

void T_mainForm::RemoveAdvToolButtonClick() {
    const std::optional<int> i = selected_entry();
    // A run, ending ones too, owns its entry and files until it has ended.
    if (grabbing_ || !i || ItemList_[*i].status == kStatusDownloading ||
        runs_->state(ItemList_[*i].thread_id) != RunOwner::RunState::None) {
        return;
    }
    delete_part_of(ItemList_[*i]);
    ItemList_.erase(ItemList_.begin() + *i);
    for (std::size_t k = *i; k < ItemList_.size(); ++k) {
        ItemList_[k].id = static_cast<std::int32_t>(k);
    }
    MainListView_->removeRow(*i);
    select_row(-1);
    MainListView_->viewport()->update();
    enable_buttons();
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
    return client;
}

void T_mainForm::ProxySettingsClick() {
    showCentred(proxyForm_);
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
