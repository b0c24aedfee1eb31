/*
 * Builds a frameless, always-on-top wait window with a text, a busy bar, a firewall hint and a
 * Stop button, and runs its stop handshake. show_over sets the progress text and centres the
 * window over an owner. Stop or Escape disables the button, shows "Stopping ...", starts the
 * single-shot grace timer and emits stopRequested. If show_over or finish comes first, the timer
 * is stopped and nothing more is emitted. Otherwise graceOver hides the window and emits
 * stopConfirmed. The running timer is itself the stopping state.
 */
#include "T_waitForm.h"

#include "AppColours.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace vidmora {

T_waitForm::T_waitForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("_waitForm"));
    setFixedSize(325, 79);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("RightAdvPanel"));
    panel_->setFrameShape(QFrame::Box);
    panel_->setGeometry(0, 0, 325, 79);

    waitText_ = new QLabel(kWaitText, panel_);
    waitText_->setObjectName(QStringLiteral("WaitStaticText"));
    QFont bold = waitText_->font();
    bold.setBold(true);
    waitText_->setFont(bold);
    waitText_->setStyleSheet(QStringLiteral("color: #000000"));
    waitText_->setGeometry(10, 6, 220, 20);

    firewallText_ = new QLabel(
        QStringLiteral("If you are having problems in getting the video, please double-check "
                       "your firewall configuration."),
        panel_);
    firewallText_->setObjectName(QStringLiteral("HTMLStaticText2"));
    firewallText_->setWordWrap(true);
    firewallText_->setStyleSheet(QStringLiteral("color: #0000FF"));
    firewallText_->setGeometry(10, 30, 305, 44);

    stopButton_ = new QToolButton(panel_);
    stopButton_->setObjectName(QStringLiteral("Stop1AdvToolButton"));
    stopButton_->setText(QStringLiteral("Stop"));
    stopButton_->setFont(bold);
    stopButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    stopButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    stopButton_->setGeometry(240, 4, 78, 24);

    // A bar without an end: it moves as long as the window waits.
    busy_ = new QProgressBar(panel_);
    busy_->setObjectName(QStringLiteral("WaitBusyBar"));
    // A range of 0 to 0 is what gives Qt's busy indicator; no value is ever set, so any other
    // range would show a still bar.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    // Four pixels high, filling the gap between the wait text (y 6 to 26) and the firewall text
    // (from y 30).
    busy_->setGeometry(10, 26, 305, 4);

    // It must not repeat: stopping() reports isActive(), so the grace has to end once on its own.
    graceTimer_.setSingleShot(true);
    graceTimer_.setInterval(kStopGraceMs);
    connect(&graceTimer_, &QTimer::timeout, this, &T_waitForm::graceOver);
    connect(stopButton_, &QToolButton::clicked, this, &T_waitForm::Stop1AdvToolButtonClick);
    // Shown without taking the focus, the window may never be activated: it must not wait
    // for that to get the colours its fixed black text is meant for.
    apply_panel_colour(panel_);
}

QString T_waitForm::waitTextWithProgress() const {
    // With progress "3 of 12" the label reads the wait text, two spaces, then "3 of 12"; an empty
    // progress leaves the wait text alone.
    return progress_.isEmpty() ? kWaitText : kWaitText + QStringLiteral("  ") + progress_;
}

void T_waitForm::show_over(const QWidget* owner, const QString& progress) {
    // A new show cancels any pending grace, so a Stop from an earlier grab can neither hide this
    // one nor emit stopConfirmed.
    graceTimer_.stop();
    stopButton_->setEnabled(true);
    progress_ = progress;
    waitText_->setText(waitTextWithProgress());
    if (owner != nullptr) {
        const QRect area = owner->frameGeometry();
        // For the fixed 325 by 79 size, an owner frame centred at (500, 400) puts the window's
        // top-left at (338, 361).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void T_waitForm::finish() {
    graceTimer_.stop();
    stopButton_->setEnabled(true);
    // Restores the text that Stop may have replaced with "Stopping ...", keeping the last
    // progress.
    waitText_->setText(waitTextWithProgress());
    hide();
}

void T_waitForm::Stop1AdvToolButtonClick() {
    // A second Stop or Escape during the grace is ignored, so stopRequested fires once per grace.
    if (stopping()) {
        return;
    }
    stopButton_->setEnabled(false);
    waitText_->setText(QStringLiteral("Stopping ..."));
    // The timer starts before the signal, so stopping() is already true in any slot connected to
    // stopRequested.
    graceTimer_.start();
    emit stopRequested();
}

void T_waitForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Stop1AdvToolButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void T_waitForm::graceOver() {
    stopButton_->setEnabled(true);
    // Unlike finish, this drops the progress text and shows the plain wait text.
    waitText_->setText(kWaitText);
    hide();
    emit stopConfirmed();
}

void T_waitForm::changeEvent(QEvent* event) {
    // The colour is applied again each time the window becomes active, on top of the call made in
    // the constructor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        apply_panel_colour(panel_);
    }
    QWidget::changeEvent(event);
}

} // namespace vidmora
