#include "DesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace vidmora {

namespace {
// The launcher entry and icon that the package installs.
const QString kDesktopEntry = QStringLiteral("com.quorvane.vidmora");
} // namespace

void DesktopNotifier::send(const QString& summary, const QString& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    call << QApplication::applicationName() << 0u << kDesktopEntry << summary << body
         << QStringList() << hints << -1;
    // Sent without waiting: the window never stalls on a slow or missing service.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace vidmora
