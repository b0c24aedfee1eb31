/*
 * Keeps the download list on disk. changed arms a single-shot timer, and its timeout calls
 * saveNow, which takes the entries from the snapshot callback and replaces the file; load reads
 * the file back at start. Timed failures go out through saveFailed only once, because failureSaid_
 * is cleared only by a successful write. setEnabled(false) stops the timer and removes the file,
 * after which saves do nothing.
 */
#include "ListKeeper.h"

#include "download/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace vidmora {

ListKeeper::ListKeeper(QString path, Snapshot snapshot, QObject* parent)
    : QObject(parent), path_(std::move(path)), snapshot_(std::move(snapshot)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const QString problem = saveNow();
        if (!problem.isEmpty() && !failureSaid_) {
            failureSaid_ = true;
            emit saveFailed(problem);
        }
    });
}

void ListKeeper::changed() {
    // Not restarted by later changes: a list that changes every moment (progress) is
    // still written twice a second.
    if (enabled_ && !timer_.isActive()) {
        timer_.start();
    }
}

QString ListKeeper::saveNow() {
    // Stopped first, so a save asked for at exit does not run again from a pending timeout.
    timer_.stop();
    if (!enabled_) {
        return {};
    }
    try {
        const std::vector<KeptEntry> entries = snapshot_();
        // A program that never had a list leaves no file behind.
        if (entries.empty() && !QFileInfo::exists(path_)) {
            return {};
        }
        QDir().mkpath(QFileInfo(path_).absolutePath());
        ReplaceFile(path_.toStdString(), WriteListText(entries));
        failureSaid_ = false;
        return {};
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
}

ListRead ListKeeper::load() {
    QFile file(path_);
    if (!file.exists()) {
        return {};
    }
    QByteArray text;
    if (file.size() <= static_cast<qint64>(kMaxListFileBytes) && file.open(QIODevice::ReadOnly)) {
        text = file.read(static_cast<qint64>(kMaxListFileBytes) + 1);
        file.close();
    }
    // An empty read from a non-empty file means it was too large or could not be opened; an empty
    // file goes on to ReadListText.
    ListRead read = text.isEmpty() && file.size() != 0
                        ? ListRead{{}, "the file is too large or cannot be opened"}
                        : ReadListText(std::string_view(text.constData(), text.size()));
    if (!read.problem.empty()) {
        const QString aside = path_ + QStringLiteral(".damaged");
        // Any older damaged copy is removed first, since QFile::rename fails when the target name
        // exists.
        QFile::remove(aside);
        QFile::rename(path_, aside);
        read.problem = "The kept download list \"" + QDir::toNativeSeparators(path_).toStdString() +
                       "\" could not be read (" + read.problem +
                       "); the program starts with an empty list and keeps the damaged file "
                       "as \"" +
                       QDir::toNativeSeparators(aside).toStdString() + "\".";
    }
    return read;
}

void ListKeeper::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        timer_.stop();
        QFile::remove(path_);
    }
}

} // namespace vidmora
