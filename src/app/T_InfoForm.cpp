/*
 * Builds a fixed-size details window from caption and value label pairs placed by hand, and fills
 * it from one download entry. The constructor lays out seven rows 26 pixels apart, hides the speed
 * and error rows and sizes the window to the five fixed rows. show_item() and show_speed() set the
 * values and show or hide those two rows; placeOptionalRows() then moves the visible ones directly
 * under the fixed rows and resizes the window to match. value() reads a row back by its caption.
 */
#include "T_InfoForm.h"

#include "AppColours.h"
#include "DownloadFromList.h"
#include "SaveAsFormats.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QShortcut>

#include <utility>

namespace vidmora {

namespace {
// kHeight fits only the five fixed rows; both frames are made two rows taller so that the speed
// and error rows fit when they are shown.
constexpr int kWidth = 521;
constexpr int kHeight = 152;
constexpr int kRowHeight = 26;
} // namespace

T_InfoForm::T_InfoForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("_InfoForm"));
    setWindowTitle(QStringLiteral("Info"));
    // The shortcut is a child of the window, so Escape closes it only while it has focus.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    outer_ = new QFrame(this);
    outer_->setObjectName(QStringLiteral("AdvPanel1"));
    outer_->setGeometry(0, 0, kWidth, kHeight + 2 * kRowHeight);
    inner_ = new QFrame(outer_);
    inner_->setObjectName(QStringLiteral("LeftAdvPanel"));
    inner_->setFrameShape(QFrame::StyledPanel);
    inner_->setGeometry(6, 6, kWidth - 12, kHeight - 12 + 2 * kRowHeight);

    link_ = addRow(QStringLiteral("Link"), QStringLiteral("Link2"), 6);
    server_ = addRow(QStringLiteral("Server"), QStringLiteral("Server2"), 6 + kRowHeight);
    filename_ = addRow(QStringLiteral("Filename"), QStringLiteral("Filename2"), 6 + 2 * kRowHeight);
    folder_ = addRow(QStringLiteral("Folder"), QStringLiteral("Folder2"), 6 + 3 * kRowHeight);
    format_ = addRow(QStringLiteral("Format"), QStringLiteral("Format2"), 6 + 4 * kRowHeight);
    speed_ = addRow(QStringLiteral("Speed"), QStringLiteral("Speed2"), 6 + 5 * kRowHeight);
    // Caption labels are found by the name addRow() gives them (caption + "Caption"), since
    // addRow() returns only the value label.
    speedCaption_ = inner_->findChild<QLabel*>(QStringLiteral("SpeedCaption"));
    error_ = addRow(QStringLiteral("Error"), QStringLiteral("Error2"), 6 + 6 * kRowHeight);
    errorCaption_ = inner_->findChild<QLabel*>(QStringLiteral("ErrorCaption"));
    // These rows start hidden; show_speed() and show_item() reveal them once they have text.
    for (QLabel* label : {speed_, speedCaption_, error_, errorCaption_}) {
        label->hide();
    }
    setFixedSize(kWidth, kHeight);
    // The value texts take the scheme's text colour, which is meant for these panels.
    apply_panel_colour(outer_);
    apply_panel_colour(inner_);
}

// Caption at x 8 in blue, value at x 84 with width kWidth - 104 (417 pixels); the value label's
// object name is what value() looks up, so it must stay caption + "2".
QLabel* T_InfoForm::addRow(const QString& caption, const QString& valueName, int top) {
    auto* captionLabel = new QLabel(caption, inner_);
    captionLabel->setObjectName(caption + QStringLiteral("Caption"));
    captionLabel->setStyleSheet(QStringLiteral("color: #0000FF"));
    captionLabel->setGeometry(8, top, 70, 22);
    // The value label holds the caption's text until show_item() replaces it.
    auto* valueLabel = new QLabel(caption, inner_);
    valueLabel->setObjectName(valueName);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setGeometry(84, top, kWidth - 12 - 92, 22);
    return valueLabel;
}

void T_InfoForm::show_item(const TItem& item, const QString& speed) {
    // Later speeds are shown only for the entry whose run key matches shown_key().
    shownKey_ = item.thread_id;
    link_->setText(QString::fromStdString(item.link));
    server_->setText(server_text(item.server, item.link));
    filename_->setText(QString::fromStdString(item.filename));
    folder_->setText(QString::fromStdString(item.saveto));
    const QStringList formats = save_as_formats();
    // A negative index or one past the Save As list shows an empty Format row.
    format_->setText(item.format >= 0 && item.format < formats.size() ? formats[item.format]
                                                                      : QString());
    const QString error = QString::fromStdString(item.error);
    error_->setText(error);
    error_->setToolTip(error);
    // The error row is placed by the placeOptionalRows() call inside show_speed(), so that call
    // must stay last.
    error_->setVisible(!error.isEmpty());
    errorCaption_->setVisible(!error.isEmpty());
    show_speed(speed);
}

void T_InfoForm::show_speed(const QString& speed) {
    speed_->setText(speed);
    speed_->setVisible(!speed.isEmpty());
    speedCaption_->setVisible(!speed.isEmpty());
    placeOptionalRows();
}

void T_InfoForm::placeOptionalRows() {
    // Optional rows start in the sixth slot (136): error alone goes to 136 and the window grows to
    // 178; speed and error both shown put error at 162 and the window at 204.
    int top = 6 + 5 * kRowHeight;
    for (auto [caption, value] : std::initializer_list<std::pair<QLabel*, QLabel*>>{
             {speedCaption_, speed_}, {errorCaption_, error_}}) {
        // isHidden() and not isVisible(): before the window is shown, isVisible() is false for
        // every label, which would place no row.
        if (!value->isHidden()) {
            caption->move(caption->x(), top);
            value->move(value->x(), top);
            top += kRowHeight;
        }
    }
    setFixedSize(kWidth, kHeight + top - (6 + 5 * kRowHeight));
}

QString T_InfoForm::value(const QString& caption) const {
    const auto* label = inner_->findChild<QLabel*>(caption + QStringLiteral("2"));
    // An unknown caption or a hidden row reads as an empty string.
    return label != nullptr && !label->isHidden() ? label->text() : QString();
}

void T_InfoForm::changeEvent(QEvent* event) {
    // Each time the window becomes the active one, the panel colours are applied again to the
    // window and both frames; the base class still gets every event.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        apply_panel_colour(this);
        apply_panel_colour(outer_);
        apply_panel_colour(inner_);
    }
    QWidget::changeEvent(event);
}

} // namespace vidmora
