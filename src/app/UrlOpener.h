#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace vidmora {

// Everything the program hands to the desktop: web pages, mail addresses, files and
// folders. The program uses DesktopUrlOpener; tests put a recorder in its place.
class UrlOpener {
public:
    // Told on the user-interface thread whether the folder was shown.
    using ShownCallback = std::function<void(bool shown)>;

    virtual ~UrlOpener() = default;
    // Opens an address or a file in the program the desktop associates with it; false
    // when the desktop refused (no program for it).
    virtual bool open_url(const QUrl& url) = 0;
    // Shows the folder of `filePath` in the file browser with the file selected; returns
    // at once and tells `shown` later.
    virtual void show_in_folder(const QString& filePath, ShownCallback shown) = 0;
};

} // namespace vidmora
