#pragma once

#include <QTimer>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QToolButton;

namespace vidmora {

// Shown above everything while the page of a new link is grabbed, a moving bar telling
// that work goes on. Its Stop (or Escape) gives the grab a grace of ten seconds (the
// windows keep painting) and then gives it up.
class T_waitForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStopGraceMs = 10000;
    static inline const QString kWaitText = QStringLiteral("Please Wait (up to 3 minutes) ...");

    explicit T_waitForm(QWidget* parent = nullptr);

    // Places the window over `owner` and shows it; cancels a pending Stop. `progress` (for
    // several links read one after another: "3 of 12") follows the wait text.
    void show_over(const QWidget* owner, const QString& progress = {});
    // Hides the window and cancels a pending Stop (the grab ended by itself).
    void finish();
    void Stop1AdvToolButtonClick();
    void set_stop_grace(int milliseconds) { graceTimer_.setInterval(milliseconds); }
    bool stopping() const { return graceTimer_.isActive(); }
    QToolButton* stopButton() const { return stopButton_; }
    QLabel* waitText() const { return waitText_; }

signals:
    // The user asked to stop: what the grab says from here on is not shown.
    void stopRequested();
    // The grace after Stop has passed without the grab ending: give it up.
    void stopConfirmed();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void graceOver();
    // The wait text with the progress of several links, if any.
    QString waitTextWithProgress() const;

    QFrame* panel_;
    QString progress_;
    QLabel* waitText_;
    QLabel* firewallText_;
    QToolButton* stopButton_;
    QProgressBar* busy_;
    QTimer graceTimer_;
};

} // namespace vidmora
