#pragma once

#include "UrlOpener.h"

#include <QStringList>

namespace vidmora::test {

// Records what the windows would hand to the desktop instead of opening it.
class RecordingUrlOpener : public UrlOpener {
public:
    void open_url(const QUrl& url) override { opened << url.toString(); }
    void show_in_folder(const QString& filePath) override { shown << filePath; }

    QStringList opened;
    QStringList shown;
};

} // namespace vidmora::test
