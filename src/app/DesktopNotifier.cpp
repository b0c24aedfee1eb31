/*
 * Turns the end of a download into a desktop notification, which notify drops while the watched
 * window is active; send, defined per platform, does the showing.
 */
#include "DesktopNotifier.h"

#include <QWidget>

namespace vidmora {

DesktopNotifier::DesktopNotifier(QWidget& window) : QObject(&window), window_(window) {}

void DesktopNotifier::entry_done(const QString& title) {
    notify(QStringLiteral("Download complete"), title);
}

void DesktopNotifier::entry_failed(const QString& title, const QString& reason) {
    // An empty reason leaves the body as the title alone.
    notify(QStringLiteral("Download failed"),
           reason.isEmpty() ? title : title + QLatin1Char('\n') + reason);
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (window_.isActiveWindow()) {
        return;
    }
    send(summary, body);
}

} // namespace vidmora
