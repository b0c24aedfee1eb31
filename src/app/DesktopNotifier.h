#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace vidmora {

// Tells the user that a download ended while they were working elsewhere: a desktop
// notification when `window` is not the active window, nothing when they are looking
// at it. Linux sends it to the freedesktop Notifications service on the session bus
// (without waiting for an answer; no service, no notification); Windows shows it as a
// message of the program's tray icon.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QWidget& window);

    // An entry ended: done, or failed with `reason`.
    void entry_done(const QString& title);
    void entry_failed(const QString& title, const QString& reason);

private:
    void notify(const QString& summary, const QString& body);
    // The system's half: shows one notification.
    void send(const QString& summary, const QString& body);

    QWidget& window_;
    QObject* tray_ = nullptr; // Windows: the tray icon, made on first use
};

} // namespace vidmora
