#pragma once

#include "UrlOpener.h"

#include <QStringList>

namespace vidmora::test {

// Records what the windows would hand to the desktop instead of opening it; with
// `refuse` set it answers as a desktop without a program for anything.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open_url(const QUrl& url) override {
        opened << url.toString();
        return !refuse;
    }
    void show_in_folder(const QString& filePath, ShownCallback shownCallback) override {
        shown << filePath;
        if (shownCallback) {
            shownCallback(!refuse);
        }
    }

    QStringList opened;
    QStringList shown;
    bool refuse = false;
};

} // namespace vidmora::test
