// Speed and time left of a transfer: the rate over its window, the text, and what a
// real download from a paced server reports to its row.
#include "download/TDownloadThread.h"
#include "download/TransferRate.h"
#include "download/TransferSpeedReport.h"
#include "support/DownloadEntry.h"
#include "support/EventRecorder.h"
#include "support/PacedBody.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace vidmora {
namespace {

using namespace std::chrono_literals;
using Clock = TransferRate::Clock;

TEST(TransferRate, FollowsTheLastSecondsOnly) {
    TransferRate rate(3s);
    const Clock::time_point t0{};
    EXPECT_EQ(rate.sample(t0, 0), 0.0);
    EXPECT_EQ(rate.sample(t0 + 50ms, 100000), 0.0) << "too short a time to tell";
    EXPECT_DOUBLE_EQ(rate.sample(t0 + 1s, 1000000), 1000000.0);
    EXPECT_DOUBLE_EQ(rate.sample(t0 + 3s, 3000000), 1000000.0);
    // The line slows to 100 000 bytes/s: after the window the first second's speed is gone.
    rate.sample(t0 + 5s, 3200000);
    rate.sample(t0 + 7s, 3400000);
    EXPECT_NEAR(rate.sample(t0 + 9s, 3600000), 100000.0, 1.0);
}

TEST(TransferRate, TextShowsTimeLeftOnlyWhenItCanBeKnown) {
    struct Case {
        double speed;
        std::int64_t received, announced;
        const char* text;
    };
    const Case cases[] = {
        {2500000, 5000000, 20000000, "2,50 MB/s  00:00:06 left"},
        {2500000, 0, -1, "2,50 MB/s"},                     // no announced size
        {999949, 0, -1, "999,9 KB/s"},                     // below a megabyte: kilobytes
        {0, 100, 1000, "0,0 KB/s"},                        // stalled: no estimate
        {1000, 2000, 1000, "1,0 KB/s"},                    // beyond the announced size
        {1, 0, 100000000000, "0,0 KB/s  1000:00:00 left"}, // capped
    };
    for (const Case& c : cases) {
        // The size part follows the process-wide decimal separator; compare without it.
        std::string actual = TransferSpeedText(c.speed, c.received, c.announced);
        std::replace(actual.begin(), actual.end(), '.', ',');
        EXPECT_EQ(actual, c.text);
    }
}

TEST(TransferSpeed, ARunShowsItsSpeedWhileTheBodyArrivesAndClearsItAfter) {
    // 4 MiB at about 3 MB/s: a second and a half of transfer.
    constexpr std::int64_t kBytes = 4 * 1024 * 1024;
    test::RawHttpServer server([](int socket, const std::atomic<bool>& closing) {
        test::SendPacedBody(socket, closing, kBytes, kBytes, 20ms);
    });
    test::TempDir dir;
    const TItem item = test::DownloadEntry(7, server.url("/slow.mp4"), kBytes, dir.path(), "big");

    test::EventRecorder sink;
    TransferSpeedReport report(sink, item.thread_id, 50ms);
    TDownloadThread worker(item, sink);
    worker.setTransferObserver([&report](std::int64_t received, std::int64_t announced, bool done) {
        report.transfer(received, announced, done);
    });
    worker.start();
    worker.join();

    const std::vector<DownloadEvent> events = sink.events();
    ASSERT_EQ(worker.item().status, kStatusDone);
    const auto texts = sink.texts(&DownloadEvent::speedText);
    ASSERT_GE(texts.size(), 5u) << "a report every 50 ms, after the first quarter second";
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_NE(texts[i].find("B/s  "), std::string::npos) << texts[i];
        EXPECT_NE(texts[i].find(" left"), std::string::npos) << texts[i];
    }
    EXPECT_EQ(texts.back(), "") << "cleared when the body is complete";

    // Every report carries the run's key, and the speed is gone before the finishing stage
    // names the file.
    std::size_t cleared = 0;
    std::size_t finishing = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].speedText) {
            EXPECT_EQ(events[i].key, item.thread_id);
            cleared = i;
        }
        if (events[i].filename && finishing == 0) {
            finishing = i;
        }
    }
    EXPECT_LT(cleared, finishing);
}

} // namespace
} // namespace vidmora
