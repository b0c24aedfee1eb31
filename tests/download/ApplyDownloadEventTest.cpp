// The entry and row that a run's events leave behind, for the endings that the worker's
// own last event does not spell out.
#include "download/ApplyDownloadEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace vidmora {
namespace {

DownloadEvent Begin() {
    DownloadEvent event;
    event.status = kStatusDownloading;
    event.error = "";
    event.progressText = "0%";
    return event;
}

DownloadEvent Problem(const std::string& text) {
    DownloadEvent event;
    event.error = text;
    event.message = text;
    return event;
}

DownloadEvent End(std::optional<std::int32_t> status, std::optional<std::string> progress,
                  std::optional<std::string> error = std::nullopt) {
    DownloadEvent event;
    event.status = status;
    event.progressText = std::move(progress);
    event.error = std::move(error);
    event.finished = true;
    return event;
}

TEST(ApplyDownloadEvent, HowARunEndsInTheList) {
    struct Case {
        const char* name;
        std::vector<DownloadEvent> events;
        std::int32_t status;
        std::string progress;
        std::string error;
    };
    const Case cases[] = {
        {"done", {Begin(), End(kStatusDone, "100%")}, kStatusDone, "100%", ""},
        {"stopped", {Begin(), End(kStatusReady, "0%")}, kStatusReady, "0%", ""},
        // A last event that only brings the failure still offers Start again.
        {"failure without a status",
         {Begin(), End(std::nullopt, std::nullopt, "HTTP error 404")},
         kStatusReady,
         "Failed",
         "HTTP error 404"},
        // A problem reported on the way is not hidden by a stop that follows it...
        {"stopped after a problem",
         {Begin(), Problem("Cannot rename"), End(kStatusReady, "0%")},
         kStatusReady,
         "Failed",
         "Cannot rename"},
        // ...but a run that got its file is done, the problem kept for the Info window.
        {"done after a problem",
         {Begin(), Problem("Cannot rename"), End(kStatusDone, "100%")},
         kStatusDone,
         "100%",
         "Cannot rename"},
    };
    for (const Case& c : cases) {
        TItem entry;
        entry.status = kStatusReady;
        entry.error = "the last run's failure";
        std::string progress = "Failed";
        for (const DownloadEvent& event : c.events) {
            const DownloadRowChange row = ApplyDownloadEvent(entry, event);
            progress = row.progressText.value_or(progress);
        }
        EXPECT_EQ(entry.status, c.status) << c.name;
        EXPECT_EQ(progress, c.progress) << c.name;
        EXPECT_EQ(entry.error, c.error) << c.name;
    }
}

} // namespace
} // namespace vidmora
