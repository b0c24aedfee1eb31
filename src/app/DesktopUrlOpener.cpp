#include "DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace vidmora {

bool DesktopUrlOpener::open_url(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void DesktopUrlOpener::open_folder_of(const QString& filePath, const ShownCallback& shown) {
    const bool opened = open_url(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
    if (shown) {
        shown(opened);
    }
}

void DesktopUrlOpener::show_in_folder(const QString& filePath, ShownCallback shown) {
#ifdef Q_OS_WIN
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(QStringLiteral("/select,\"") + QDir::toNativeSeparators(filePath) +
                                QStringLiteral("\""));
    if (explorer.startDetached()) {
        if (shown) {
            shown(true);
        }
        return;
    }
    open_folder_of(filePath, shown);
#else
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
#endif
}

} // namespace vidmora
