/*
 * Holds the opener's platform-independent part: opening addresses, and opening a file's folder as
 * the fallback for showing it.
 */
#include "DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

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

} // namespace vidmora
