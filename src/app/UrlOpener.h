#pragma once

#include <QString>
#include <QUrl>

namespace vidmora {

// Everything the program hands to the desktop: web pages, mail addresses, files and
// folders. The program uses DesktopUrlOpener; tests put a recorder in its place.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens an address or a file in the program the desktop associates with it.
    virtual void open_url(const QUrl& url) = 0;
    // Shows the folder of `filePath` in the file browser with the file selected.
    virtual void show_in_folder(const QString& filePath) = 0;
};

} // namespace vidmora
