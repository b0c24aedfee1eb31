#pragma once

#include "download/ListFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace vidmora {

// Keeps the download list in a file between runs of the program: written aside and renamed
// over the old one within half a second of a change (a crash loses at most that), and at once
// when asked (at exit); read back at start.
class ListKeeper : public QObject {
    Q_OBJECT
public:
    using Snapshot = std::function<std::vector<KeptEntry>()>;

    // What a killed program loses of a fast transfer over several connections is what arrived
    // since the last write: it is fetched again.
    static constexpr int kSaveDelayMs = 500;

    ListKeeper(QString path, Snapshot snapshot, QObject* parent = nullptr);

    const QString& path() const { return path_; }
    // The list changed: it is written within kSaveDelayMs, however often this is called.
    void changed();
    // Writes the list now. Returns why it could not be written, empty when it was.
    QString saveNow();
    // Reads the kept list. A file that cannot be read as a list is moved aside (to
    // "<name>.damaged") so that the next save does not overwrite it, and `problem` says so.
    ListRead load();
    // No list is kept any more: the file goes, and nothing is written until enabled again.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

signals:
    // A timed save failed; said once until a save succeeds again.
    void saveFailed(const QString& reason);

private:
    QString path_;
    Snapshot snapshot_;
    QTimer timer_;
    bool enabled_ = true;
    bool failureSaid_ = false;
};

} // namespace vidmora
