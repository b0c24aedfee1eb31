// vidmora-get: the command-line road of one video, from page link to file.
#include "DocumentsFolder.h"
#include "EntryFromLink.h"
#include "GetOptions.h"
#include "RunDownload.h"
#include "StopSignal.h"
#include "intake/MakeEntryReady.h"
#include "text/ShowableText.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The download is there, but not as asked: its conversion failed (the reason is printed).
constexpr int kExitNotConverted = 3;
constexpr int kExitStopped = 130;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vidmora-get: %s\n", vidmora::ShowableText(message).c_str());
    return kExitFailed;
}

int Run(const vidmora::get::GetOptions& options) {
    using namespace vidmora::get;
    std::filesystem::path saveTo = options.saveTo.empty() ? DocumentsFolder() : options.saveTo;
    if (saveTo.empty()) {
        return Fail("no documents folder; name one with --save-to");
    }
    std::optional<vidmora::TItem> entry = EntryFromLink(options);
    if (StopSignalled()) {
        std::fprintf(stderr, "Stopped\n");
        return kExitStopped;
    }
    if (!entry) {
        return kExitFailed; // the reasons are printed already
    }
    std::error_code error;
    std::filesystem::create_directories(saveTo, error);
    if (error) {
        return Fail("cannot create " + saveTo.string() + ": " + error.message());
    }

    vidmora::MakeEntryReady(*entry, options.format, saveTo.string());
    entry->thread_id = 1;

    DownloadOutcome outcome = RunDownload(*entry, options);
    if (outcome.item.status == vidmora::kStatusDone) {
        const auto file = std::filesystem::path(outcome.item.saveto) / outcome.item.filename;
        std::printf("%s\n", file.string().c_str());
        return outcome.item.error.empty() ? kExitDone : kExitNotConverted;
    }
    if (outcome.stopped && outcome.item.error.empty()) {
        std::fprintf(stderr, "Stopped\n");
        return kExitStopped;
    }
    return Fail(outcome.item.error.empty() ? "download failed" : outcome.item.error);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vidmora::get;
    GetOptions options;
    try {
        options = ParseGetOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vidmora-get: %s\n\n%s", error.what(), GetUsage().c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(GetUsage().c_str(), stdout);
        return kExitDone;
    }
    CatchStopSignals();
    try {
        return Run(options);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
