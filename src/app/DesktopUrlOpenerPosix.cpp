#include "DesktopUrlOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vidmora {

void DesktopUrlOpener::show_in_folder(const QString& filePath, ShownCallback shown) {
    // Asked without waiting: a file manager that is slow to start (or a bus that does
    // not answer) must not hold the window; the answer comes back through the loop.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open_folder_of(filePath, shown);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [this, watcher, filePath, shown = std::move(shown)] {
                         watcher->deleteLater();
                         if (watcher->isError()) {
                             open_folder_of(filePath, shown);
                         } else if (shown) {
                             shown(true);
                         }
                     });
}

} // namespace vidmora
