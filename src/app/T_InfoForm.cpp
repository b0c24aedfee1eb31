#include "T_InfoForm.h"

#include "AppColours.h"
#include "DownloadFromList.h"
#include "SaveAsFormats.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QShortcut>

namespace vidmora {

namespace {
constexpr int kWidth = 521;
constexpr int kHeight = 152;
constexpr int kRowHeight = 26;
} // namespace

T_InfoForm::T_InfoForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("_InfoForm"));
    setWindowTitle(QStringLiteral("Info"));
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    outer_ = new QFrame(this);
    outer_->setObjectName(QStringLiteral("AdvPanel1"));
    outer_->setGeometry(0, 0, kWidth, kHeight + kRowHeight);
    inner_ = new QFrame(outer_);
    inner_->setObjectName(QStringLiteral("LeftAdvPanel"));
    inner_->setFrameShape(QFrame::StyledPanel);
    inner_->setGeometry(6, 6, kWidth - 12, kHeight - 12 + kRowHeight);

    link_ = addRow(QStringLiteral("Link"), QStringLiteral("Link2"), 6);
    server_ = addRow(QStringLiteral("Server"), QStringLiteral("Server2"), 6 + kRowHeight);
    filename_ = addRow(QStringLiteral("Filename"), QStringLiteral("Filename2"), 6 + 2 * kRowHeight);
    folder_ = addRow(QStringLiteral("Folder"), QStringLiteral("Folder2"), 6 + 3 * kRowHeight);
    format_ = addRow(QStringLiteral("Format"), QStringLiteral("Format2"), 6 + 4 * kRowHeight);
    error_ = addRow(QStringLiteral("Error"), QStringLiteral("Error2"), 6 + 5 * kRowHeight);
    errorCaption_ = inner_->findChild<QLabel*>(QStringLiteral("ErrorCaption"));
    error_->hide();
    errorCaption_->hide();
    setFixedSize(kWidth, kHeight);
}

QLabel* T_InfoForm::addRow(const QString& caption, const QString& valueName, int top) {
    auto* captionLabel = new QLabel(caption, inner_);
    captionLabel->setObjectName(caption + QStringLiteral("Caption"));
    captionLabel->setStyleSheet(QStringLiteral("color: #0000FF"));
    captionLabel->setGeometry(8, top, 70, 22);
    auto* valueLabel = new QLabel(caption, inner_);
    valueLabel->setObjectName(valueName);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setGeometry(84, top, kWidth - 12 - 92, 22);
    return valueLabel;
}

void T_InfoForm::show_item(const TItem& item) {
    link_->setText(QString::fromStdString(item.link));
    server_->setText(service_name(item.server));
    filename_->setText(QString::fromStdString(item.filename));
    folder_->setText(QString::fromStdString(item.saveto));
    const QStringList formats = save_as_formats();
    format_->setText(item.format >= 0 && item.format < formats.size() ? formats[item.format]
                                                                      : QString());
    const QString error = QString::fromStdString(item.error);
    error_->setText(error);
    error_->setToolTip(error);
    error_->setVisible(!error.isEmpty());
    errorCaption_->setVisible(!error.isEmpty());
    setFixedSize(kWidth, error.isEmpty() ? kHeight : kHeight + kRowHeight);
}

QString T_InfoForm::value(const QString& caption) const {
    const auto* label = inner_->findChild<QLabel*>(caption + QStringLiteral("2"));
    return label != nullptr && !label->isHidden() ? label->text() : QString();
}

void T_InfoForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        apply_panel_colour(this);
        apply_panel_colour(outer_);
        apply_panel_colour(inner_);
    }
    QWidget::changeEvent(event);
}

} // namespace vidmora
