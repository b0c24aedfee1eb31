// The main window's list kept between runs: restored at start, written soon after each
// change and at exit, and the part files of removed entries.
#include "T_mainForm.h"

#include "ListKeeper.h"
#include "MessageQueue.h"
#include "SettingsStore.h"
#include "intake/PartName.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>

#include <set>

namespace vidmora {

namespace {
const QString kKeepList = QStringLiteral("keeplist");
const QString kListFileName = QStringLiteral("download-list.json");
const QString kSavePath = QStringLiteral("path");
// Leftover parts looked for and named at start: a folder full of them is not listed whole.
constexpr int kMostLeftovers = 100;
constexpr int kLeftoversNamed = 10;

// True when vidmora-get keeps the part `file` (its note lies beside it): not a leftover.
bool has_note(const QFileInfo& file) {
    QString base = file.fileName().chopped(5); // without ".part"
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    bool numbered = false;
    if (dot > 0) {
        base.mid(dot + 1).toInt(&numbered);
    }
    if (numbered) {
        base.truncate(dot);
    }
    return QFileInfo::exists(file.dir().filePath(base + QStringLiteral(".vidmora.json")));
}
} // namespace

bool T_mainForm::keeps_list() const {
    return services_.settings.read_integer(kKeepList, 1) != 0;
}

void T_mainForm::restore_list() {
    keeper_ = new ListKeeper(
        QDir(services_.settings.folder()).filePath(kListFileName),
        [this] {
            std::vector<KeptEntry> kept;
            for (std::size_t k = 0; k < ItemList_.size(); ++k) {
                const QTableWidgetItem* cell =
                    MainListView_->item(static_cast<int>(k), kProgressColumn);
                kept.push_back({ItemList_[k], cell ? cell->text().toStdString() : std::string()});
            }
            return kept;
        },
        this);
    connect(keeper_, &ListKeeper::saveFailed, this, [this](const QString& reason) {
        messages_->show_error(QStringLiteral("Error"),
                              QStringLiteral("The download list cannot be kept: ") + reason);
    });
    keeper_->setEnabled(keeps_list());
    if (!keeper_->enabled()) {
        return;
    }
    ListRead read = keeper_->load();
    for (KeptEntry& kept : read.entries) {
        TItem& item = kept.item;
        item.id = static_cast<std::int32_t>(ItemList_.size());
        const QString file = QDir(QString::fromStdString(item.saveto))
                                 .filePath(QString::fromStdString(item.filename));
        if (item.status == kStatusDone && !QFileInfo::exists(file)) {
            item.error = "The file \"" + QDir::toNativeSeparators(file).toStdString() +
                         "\" is not there any more: it was moved or deleted.";
        }
        ItemList_.push_back(item);
        add_list_row(item);
        const int row = static_cast<int>(ItemList_.size()) - 1;
        // A run cut short by the end of the program shows where it stopped.
        // A run's passing states (stopping, waiting in the queue, waiting to try again) ended
        // with the program.
        if (kept.progress == "Stopping" || kept.progress == "Queued" ||
            kept.progress == "Retrying" || kept.progress.empty()) {
            kept.progress = item.status == kStatusDone ? "100%" : "0%";
        }
        setCellText(row, kProgressColumn, kept.progress);
    }
    if (!read.entries.empty()) {
        select_row(-1);
        enable_buttons();
    }
    if (!read.problem.empty()) {
        messages_->show_error(QStringLiteral("Error"), QString::fromStdString(read.problem));
    }
    offer_leftover_parts();
}

void T_mainForm::offer_leftover_parts() {
    std::set<QString> folders;
    std::set<QString> own;
    for (const TItem& item : ItemList_) {
        const QDir folder(QString::fromStdString(item.saveto));
        folders.insert(folder.absolutePath());
        if (!item.filenamet.empty()) {
            own.insert(
                QDir::cleanPath(folder.absoluteFilePath(QString::fromStdString(item.filenamet))));
        }
    }
    const QString saved = services_.settings.read_string(kSavePath);
    if (!saved.isEmpty()) {
        folders.insert(QDir(saved).absolutePath());
    }
    QStringList leftovers;
    for (const QString& folder : folders) {
        QDirIterator parts(folder, {QStringLiteral("*.part")}, QDir::Files);
        while (parts.hasNext() && leftovers.size() < kMostLeftovers) {
            const QFileInfo part(parts.next());
            if (own.count(QDir::cleanPath(part.absoluteFilePath())) == 0 && !has_note(part)) {
                leftovers << part.absoluteFilePath();
            }
        }
    }
    if (leftovers.isEmpty()) {
        return;
    }
    QStringList named;
    for (const QString& path : leftovers.mid(0, kLeftoversNamed)) {
        named << QDir::toNativeSeparators(path);
    }
    if (leftovers.size() > kLeftoversNamed) {
        named << QStringLiteral("...");
    }
    const QString question =
        QStringLiteral("%1 unfinished download(s) belong to no entry of the list:\n%2\n\n"
                       "Delete them?")
            .arg(leftovers.size())
            .arg(named.join(QLatin1Char('\n')));
    if (messages_->ask(QStringLiteral(VIDMORA_PRODUCT_NAME), question)) {
        for (const QString& path : leftovers) {
            QFile::remove(path);
        }
    }
}

void T_mainForm::list_changed() {
    if (keeper_ != nullptr) {
        keeper_->changed();
    }
}

void T_mainForm::save_list() {
    if (keeper_ != nullptr) {
        keeper_->saveNow();
    }
}

void T_mainForm::KeepListClick() {
    const bool keep = keepListItem_->isChecked();
    services_.settings.write_reg_integer(kKeepList, keep ? 1 : 0);
    keeper_->setEnabled(keep);
    if (keep) {
        keeper_->saveNow();
    }
}

void T_mainForm::delete_part_of(const TItem& item) {
    // A finished file is the user's; only a part named by the part rule of this very entry
    // goes, whatever the list file said.
    if (item.status == kStatusDone || item.filenamet.empty() ||
        !IsPartNameOf(item.filenamet, item.filename)) {
        return;
    }
    QFile::remove(
        QDir(QString::fromStdString(item.saveto)).filePath(QString::fromStdString(item.filenamet)));
}

} // namespace vidmora
