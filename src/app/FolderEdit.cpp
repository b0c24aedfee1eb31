#include "FolderEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace vidmora {

FolderEdit::FolderEdit(QWidget* parent)
    : QWidget(parent), line_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    line_->setReadOnly(true);
    line_->setObjectName(QStringLiteral("FolderLine"));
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
