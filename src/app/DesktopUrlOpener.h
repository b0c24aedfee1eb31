#pragma once

#include "UrlOpener.h"

namespace vidmora {

// Opens through the desktop: QDesktopServices for addresses and files; for a file in
// its folder, "explorer /select" on Windows and the freedesktop file manager interface
// elsewhere, falling back to opening the folder itself.
class DesktopUrlOpener : public UrlOpener {
public:
    bool open_url(const QUrl& url) override;
    void show_in_folder(const QString& filePath, ShownCallback shown) override;

private:
    void open_folder_of(const QString& filePath, const ShownCallback& shown);
};

} // namespace vidmora
