/*
 * Shows notifications as messages of a tray icon that is made on first need and kept in tray_.
 */
#include "DesktopNotifier.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace vidmora {

void DesktopNotifier::send(const QString& summary, const QString& body) {
    // No tray means no notification and no icon made.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    auto* tray = qobject_cast<QSystemTrayIcon*>(tray_);
    if (tray == nullptr) {
        tray = new QSystemTrayIcon(window_.windowIcon(), this);
        tray->setToolTip(window_.windowTitle());
        tray_ = tray;
    }
    tray->show();
    tray->showMessage(summary, body, QSystemTrayIcon::Information);
}

} // namespace vidmora
