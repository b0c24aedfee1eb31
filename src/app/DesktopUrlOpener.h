#pragma once

#include "UrlOpener.h"

namespace vidmora {

// Opens through the desktop: QDesktopServices for addresses and files; for a file in
// its folder, "explorer /select" on Windows and the freedesktop file manager interface
// elsewhere, falling back to opening the folder itself.
class DesktopUrlOpener : public UrlOpener {
public:
    void open_url(const QUrl& url) override;
    void show_in_folder(const QString& filePath) override;
};

} // namespace vidmora
