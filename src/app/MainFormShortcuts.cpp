// The main window's shortcuts: a link dropped or pasted anywhere goes through Add;
// Delete removes the selected row, Enter (or a double click) plays a done one.
#include "T_mainForm.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>

namespace vidmora {

namespace {
// The link a drag carries: the first address of a link drag, otherwise its text.
QString dropped_link(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    if (data->hasUrls() && !data->urls().isEmpty()) {
        return data->urls().first().toString();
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
    on(MainListView_, &QTableWidget::activated, [this] {
        if (PlayAdvToolButton_->isEnabled()) {
            PlayAdvToolButtonClick();
        }
    });
}

void T_mainForm::take_link(const QString& text) {
    if (text.trimmed().isEmpty() || grabbing_ || closing_) {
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
