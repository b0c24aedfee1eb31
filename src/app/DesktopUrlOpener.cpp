#include "DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace vidmora {

void DesktopUrlOpener::open_url(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void DesktopUrlOpener::show_in_folder(const QString& filePath) {
#ifdef Q_OS_WIN
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(QStringLiteral("/select,\"") + QDir::toNativeSeparators(filePath) +
                                QStringLiteral("\""));
    if (explorer.startDetached()) {
        return;
    }
#else
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return;
    }
#endif
    open_url(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

} // namespace vidmora
