#include "FolderEdit.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace vidmora {

FolderEdit::FolderEdit(QWidget* parent)
    : QWidget(parent), line_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    // The folder is picked, never typed: the line looks like text on the panel rather than
    // a field, takes no focus from Tab (the browse button does), and a click on it opens
    // the same folder dialog as the button.
    line_->setReadOnly(true);
    line_->setObjectName(QStringLiteral("FolderLine"));
    line_->setFocusPolicy(Qt::NoFocus);
    line_->setCursor(Qt::PointingHandCursor);
    line_->setToolTip(QStringLiteral("Click to choose the folder"));
    line_->installEventFilter(this);
    browse_->setObjectName(QStringLiteral("FolderBrowseButton"));
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip(QStringLiteral("Browse for folder"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(line_, 1);
    layout->addWidget(browse_);
    connect(browse_, &QToolButton::clicked, this, &FolderEdit::browse);
}

QString FolderEdit::text() const {
    return line_->text();
}

void FolderEdit::setText(const QString& text) {
    if (text == line_->text()) {
        return;
    }
    previous_ = line_->text();
    line_->setText(text);
    emit textChanged(text);
}

bool FolderEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        browse();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FolderEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // Read-only text on the window's own background, in every palette.
        QPalette own = palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            own.setColor(group, QPalette::Base, own.color(group, QPalette::Window));
        }
        line_->setPalette(own);
    }
    QWidget::changeEvent(event);
}

void FolderEdit::undo() {
    line_->setText(previous_);
}

void FolderEdit::browse() {
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), text());
    if (!folder.isEmpty()) {
        setText(QDir::toNativeSeparators(folder));
    }
}

} // namespace vidmora
