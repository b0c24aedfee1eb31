#include "RunLink.h"

#include "DocumentsFolder.h"
#include "EntryFromLink.h"
#include "PartNote.h"
#include "RunDownload.h"
#include "StopSignal.h"
#include "download/FileLock.h"
#include "intake/MakeEntryReady.h"
#include "text/ShowableText.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vidmora::get {

namespace {

LinkOutcome Fail(const std::string& message) {
    std::fprintf(stderr, "vidmora-get: %s\n", ShowableText(message).c_str());
    return LinkOutcome::Failed;
}

} // namespace

LinkOutcome RunLink(const GetOptions& options) {
    std::filesystem::path saveTo = options.saveTo.empty() ? DocumentsFolder() : options.saveTo;
    if (saveTo.empty()) {
        return Fail("no documents folder; name one with --save-to");
    }
    std::optional<TItem> entry = EntryFromLink(options);
    if (StopSignalled()) {
        std::fprintf(stderr, "Stopped\n");
        return LinkOutcome::Stopped;
    }
    if (!entry) {
        return LinkOutcome::Failed; // the reasons are printed already
    }
    std::error_code error;
    std::filesystem::create_directories(saveTo, error);
    if (error) {
        return Fail("cannot create " + saveTo.string() + ": " + error.message());
    }

    MakeEntryReady(*entry, options.format, saveTo.string());
    entry->thread_id = 1;

    // One run at a time writes a file's part; the system lets the lock go when a run is
    // killed, so a later run is never locked out by a dead one.
    std::optional<FileLock> lock;
    try {
        lock.emplace(saveTo / (PartNote::baseOf(entry->filename) + ".vidmora.lock"));
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::resource_unavailable_try_again) {
            return Fail("another vidmora-get is downloading \"" + entry->filename + "\" into " +
                        saveTo.string() + "; not starting a second download of the same file");
        }
        return Fail(error.what());
    }
    PartNote note(saveTo, entry->filename);
    if (options.noContinue) {
        note.discard();
    } else {
        note.resume(*entry);
    }
    bool noteFailed = false;
    DownloadOutcome outcome = RunDownload(*entry, options, [&](const TItem& now) {
        try {
            note.keep(now);
        } catch (const std::system_error& error) {
            // The download goes on; only a later run cannot continue it.
            if (!noteFailed) {
                noteFailed = true;
                std::fprintf(stderr, "vidmora-get: %s\n", ShowableText(error.what()).c_str());
            }
        }
    });
    // A run that kept no part (done, or a failure that left nothing) leaves no note either.
    std::error_code missing;
    if (outcome.item.status == kStatusDone || outcome.item.filenamet.empty() ||
        !std::filesystem::exists(saveTo / outcome.item.filenamet, missing)) {
        note.remove();
    }
    if (outcome.item.status == kStatusDone) {
        const auto file = std::filesystem::path(outcome.item.saveto) / outcome.item.filename;
        std::printf("%s\n", file.string().c_str());
        std::fflush(stdout);
        return outcome.item.error.empty() ? LinkOutcome::Done : LinkOutcome::NotConverted;
    }
    if (outcome.stopped && outcome.item.error.empty()) {
        std::fprintf(stderr, "Stopped\n");
        return LinkOutcome::Stopped;
    }
    return Fail(outcome.item.error.empty() ? "download failed" : outcome.item.error);
}

} // namespace vidmora::get
