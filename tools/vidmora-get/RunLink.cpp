#include "RunLink.h"

#include "DocumentsFolder.h"
#include "EntryFromLink.h"
#include "RunDownload.h"
#include "StopSignal.h"
#include "intake/MakeEntryReady.h"
#include "text/ShowableText.h"

#include <cstdio>
#include <filesystem>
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

    DownloadOutcome outcome = RunDownload(*entry, options);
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
