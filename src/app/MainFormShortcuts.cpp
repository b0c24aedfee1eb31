// The main window's shortcuts: a link dropped or pasted anywhere goes through Add;
// Delete removes the selected rows, Enter (or a double click) plays a done one, Ctrl+S
// or F5 starts the selected rows and Ctrl+. or Escape in the list stops them; every
// button and labelled field has an access key.
#include "T_mainForm.h"

#include "FolderEdit.h"
#include "T_waitForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>

#include <tuple>
#include <utility>

namespace vidmora {

namespace {
// The link a drag carries: the first address of a link drag, otherwise its text.
// The most of a dropped list of links that is read.
constexpr qint64 kLongestLinkFile = 4 * 1024 * 1024;

QString dropped_link(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    if (data->hasUrls() && !data->urls().isEmpty()) {
        const QUrl url = data->urls().first();
        // A dropped text file is a list of links: its links are added.
        if (url.isLocalFile() &&
            url.toLocalFile().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
            QFile file(url.toLocalFile());
            if (file.open(QIODevice::ReadOnly)) {
                return QString::fromUtf8(file.read(kLongestLinkFile));
            }
            return {};
        }
        if (data->urls().size() > 1) {
            QStringList links;
            for (const QUrl& each : data->urls()) {
                links << each.toString();
            }
            return links.join(QLatin1Char('\n'));
        }
        return url.toString();
    }
    return data->hasText() ? data->text() : QString();
}
} // namespace

void T_mainForm::buildShortcuts() {
    // The link field hands its drops to the window, so a drop replaces its text and
    // runs Add like any other drop instead of inserting into the text.
    setAcceptDrops(true);
    LinkAdvLUEdit_->setAcceptDrops(false);

    // Ctrl+V in the link field pastes there as usual; anywhere else it adds the link.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    on(paste, &QShortcut::activated, [this] { take_link(QGuiApplication::clipboard()->text()); });

    auto* remove = new QShortcut(QKeySequence::Delete, MainListView_);
    remove->setContext(Qt::WidgetShortcut);
    on(remove, &QShortcut::activated, [this] {
        if (RemoveAdvToolButton_->isEnabled()) {
            RemoveAdvToolButtonClick();
        }
    });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F5)}) {
        auto* start = new QShortcut(keys, this);
        on(start, &QShortcut::activated, [this] {
            if (StartAdvToolButton_->isEnabled()) {
                StartAdvToolButtonClick();
            }
        });
    }
    auto* stop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), MainListView_);
    escape->setContext(Qt::WidgetShortcut);
    for (QShortcut* shortcut : {stop, escape}) {
        on(shortcut, &QShortcut::activated, [this, shortcut, escape] {
            // While a page is grabbed, Escape is the wait window's Stop wherever it is pressed.
            if (shortcut == escape && grabbing_) {
                waitForm_.Stop1AdvToolButtonClick();
            } else if (StopAdvToolButton_->isEnabled()) {
                StopAdvToolButtonClick();
            }
        });
    }
    on(MainListView_, &QTableWidget::activated, [this] {
        if (PlayAdvToolButton_->isEnabled()) {
            PlayAdvToolButtonClick();
        }
    });
}

void T_mainForm::setAccessKeys() {
    // Each letter once in the window; the captions read as before.
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {AddAdvToolButton_, "&Add"},
        {AutoCheckBox_, "&Enable autostart downloads"},
        {HQCheckBox_, "Download in high ( or HD ) &quality  "},
        {StartAdvToolButton_, "&Start"},
        {StopAdvToolButton_, "St&op"},
        {RemoveAdvToolButton_, "Re&move"},
        {PlayAdvToolButton_, "&Play"},
        {OpenAdvToolButton_, "&Browse"},
        {rightButtons_[0], "&Home"},
        {rightButtons_[1], "&Update"},
        {rightButtons_[2], "Suppo&rt"},
        {rightButtons_[3], "He&lp"},
        {rightButtons_[4], "E&xit"},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(QString::fromLatin1(text));
    }
    const std::tuple<QLabel*, const char*, QWidget*> labels[] = {
        {SaveToHTMLabel_, "Save &To:", SaveAdvDirectoryEdit_->browseButton()},
        {DownloadHTMLabel_, "&Download From:", DownloadAdvComboBox_},
        {SaveAsHTMLabel_, "Sa&ve As:", AviAdvComboBox_},
    };
    for (const auto& [label, text, buddy] : labels) {
        label->setText(QString::fromLatin1(text));
        label->setBuddy(buddy);
    }
}

void T_mainForm::take_link(const QString& text) {
    if (text.trimmed().isEmpty() || grabbing_ || closing_ || add_several(text)) {
        return;
    }
    LinkAdvLUEdit_->setText(text);
    AddAdvToolButtonClick();
}

void T_mainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!dropped_link(event->mimeData()).trimmed().isEmpty() && !grabbing_) {
        event->acceptProposedAction();
    }
}

void T_mainForm::dropEvent(QDropEvent* event) {
    const QString link = dropped_link(event->mimeData());
    event->acceptProposedAction();
    run_guarded(*messages_, [this, link] { take_link(link); });
}

} // namespace vidmora
