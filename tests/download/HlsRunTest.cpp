// Playlist streams in the download worker as the list sees them: a stopped or failed run keeps
// the whole segments it wrote, the next run of the same playlist fetches only the rest and
// ends with exactly the bytes of a run that was never stopped; failed segments are fetched
// again after the pauses of the retry policy, with "Retrying" and the reason in the row.
#include "download/ApplyDownloadEvent.h"
#include "download/TDownloadThread.h"
#include "support/DemoSiteSuite.h"
#include "support/DownloadEntry.h"
#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/QuickRetries.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

namespace vidmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FilesIn;
using test::ReadFile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

class HlsRunTest : public test::DemoSiteSuite<HlsRunTest> {
protected:
    static std::string mediaUrl(const std::string& key, const std::string& query = "") {
        return site->httpBase() + "/hls/" + key + "/media-480.m3u8" + query;
    }

    // The stream as it must come out: the segments of `key`'s playlist, each fetched on its
    // own and put one after the other.
    static std::string expectedStream(const std::string& key) {
        HttpClient client;
        std::string stream;
        for (const std::string& line : Lines(client.get(mediaUrl(key)))) {
            if (line[0] != '#') {
                stream += client.get(site->httpBase() + "/hls/" + key + "/" + line);
            }
        }
        return stream;
    }

    // The files of `key`'s rendition that the site was asked for so far, in order.
    static std::vector<std::string> requested(const std::string& key) {
        HttpClient client;
        std::vector<std::string> files;
        for (const std::string& line : Lines(client.get(site->httpBase() + "/hls-log/" + key))) {
            files.push_back(line.substr(0, line.find(' ')));
        }
        return files;
    }

    TItem entry(const std::string& url) {
        return test::DownloadEntry(++lastKey, url, kSizePlaylist, dir.path());
    }

    struct Run {
        std::vector<DownloadEvent> events;
        TItem item; // as the list holds it once every event was applied
        std::string progress;
    };
    // Runs `item` to its end, or stops it once its file holds `stopAfter` pieces (0: never),
    // and applies the run's events to a copy of it, as the list would.
    Run download(const TItem& item, int stopAfter = 0) {
        test::EventRecorder sink;
        TDownloadThread worker(item, sink);
        worker.setRetryPolicy(test::QuickRetries());
        // Every event comes from the run's own thread, retries told by the threads that fetch
        // segments included: the run's copy of the entry has no other writer.
        std::set<std::thread::id> posters;
        sink.onPost = [&](const DownloadEvent& event) {
            posters.insert(std::this_thread::get_id());
            if (stopAfter > 0 && event.hlsHeld && event.hlsHeld->pieces >= stopAfter) {
                worker.stop();
            }
        };
        worker.start();
        worker.join();
        EXPECT_EQ(posters.size(), 1u);
        Run run{sink.events(), item, {}};
        for (const DownloadEvent& event : run.events) {
            const DownloadRowChange row = ApplyDownloadEvent(run.item, event);
            if (row.progressText) {
                run.progress = *row.progressText;
            }
        }
        run.item.thread_id = ++lastKey;
        return run;
    }

    static inline std::uint32_t lastKey = 7000;
    test::TempDir dir;
};

// Stop keeps the whole segments written; Start continues after them (also when the file has a
// segment cut short behind them), fetches none of them again and ends with the exact bytes.
TEST_F(HlsRunTest, StartAfterStopFetchesOnlyTheMissingSegments) {
    const std::string expected = expectedStream("hls-long");
    const Run stopped = download(entry(mediaUrl("hls-long")), 30);
    ASSERT_EQ(stopped.item.status, kStatusReady) << stopped.item.error;
    EXPECT_EQ(stopped.item.error, "");
    const HlsHeld held = stopped.item.hlsHeld;
    ASSERT_GE(held.pieces, 30);
    ASSERT_LT(held.pieces, 100) << "the stop came too late to show anything";
    EXPECT_EQ(held.digest.size(), 64u);
    const fs::path part = dir / stopped.item.filenamet;
    ASSERT_EQ(fs::file_size(part), static_cast<std::uintmax_t>(held.bytes));
    EXPECT_TRUE(ReadFile(part) == expected.substr(0, static_cast<std::size_t>(held.bytes)));
    // A segment cut short behind the whole ones, as a crash while writing would leave it.
    test::WriteFile(part, ReadFile(part) + expected.substr(0, 5000));

    const std::size_t before = requested("hls-long").size();
    const Run second = download(stopped.item);
    ASSERT_EQ(second.item.status, kStatusDone) << second.item.error;
    EXPECT_EQ(second.progress, "100%");
    EXPECT_TRUE(ReadFile(dir / "Clip.ts") == expected);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Clip.ts"});
    std::vector<std::string> fetched = requested("hls-long");
    fetched.erase(fetched.begin(), fetched.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(fetched.size(), static_cast<std::size_t>(100 - held.pieces));
    std::sort(fetched.begin(), fetched.end());
    for (int i = held.pieces; i < 100; ++i) {
        EXPECT_TRUE(
            std::binary_search(fetched.begin(), fetched.end(), "seg-" + std::to_string(i) + ".ts"))
            << "segment " << i << " was not fetched";
    }
    // The row takes up the share of the segments held, not "0%".
    const auto texts = [&] {
        std::vector<std::string> all;
        for (const DownloadEvent& event : second.events) {
            if (event.progressText) {
                all.push_back(*event.progressText);
            }
        }
        return all;
    }();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], std::to_string(held.pieces) + "%");
}

// What was kept is continued only for the same playlist and a file that still holds it:
// otherwise the stream starts over from its first segment in the same file.
TEST_F(HlsRunTest, AChangedPlaylistOrACutFileStartsOver) {
    struct Case {
        std::string name;
        std::string key; // of the second run
        bool cut;        // the kept file lost bytes of its whole segments
    };
    const std::vector<Case> cases = {
        {"another playlist", "hls-ts", false},
        {"the file was cut short", "hls-long", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run stopped = download(entry(mediaUrl("hls-long")), 10);
        ASSERT_EQ(stopped.item.status, kStatusReady);
        ASSERT_GE(stopped.item.hlsHeld.pieces, 10);
        const fs::path part = dir / stopped.item.filenamet;
        if (c.cut) {
            fs::resize_file(part, fs::file_size(part) - 1);
        }
        TItem item = stopped.item;
        item.url = mediaUrl(c.key);

        const std::size_t before = requested(c.key).size();
        const Run second = download(item);
        ASSERT_EQ(second.item.status, kStatusDone) << second.item.error;
        EXPECT_TRUE(ReadFile(dir / "Clip.ts") == expectedStream(c.key));
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Clip.ts"});
        const std::vector<std::string> fetched = requested(c.key);
        EXPECT_NE(std::find(fetched.begin() + static_cast<std::ptrdiff_t>(before), fetched.end(),
                            "seg-0.ts"),
                  fetched.end())
            << "the first segment was not fetched again";
        if (!c.cut) {
            EXPECT_NE(second.item.hlsHeld.digest, stopped.item.hlsHeld.digest);
        }
        fs::remove(dir / "Clip.ts");
    }
}

// A segment that fails is fetched again after the policy's pauses, the row showing "Retrying"
// and the reason; one that keeps failing ends the run after the policy's attempts, and the
// whole segments before it stay for the next run.
TEST_F(HlsRunTest, FailingSegmentsAreRetriedThenGivenUpWithTheSegmentsKept) {
    const std::string expected = expectedStream("hls-ts");
    const Run passing = download(entry(mediaUrl("hls-ts", "?fail-segment=1&fail-times=2")));
    ASSERT_EQ(passing.item.status, kStatusDone) << passing.item.error;
    EXPECT_EQ(passing.item.error, "");
    EXPECT_EQ(passing.progress, "100%");
    EXPECT_TRUE(ReadFile(dir / "Clip.ts") == expected);
    std::vector<std::string> reasons;
    for (const DownloadEvent& event : passing.events) {
        if (event.progressText == "Retrying") {
            reasons.push_back(event.error.value_or(""));
        }
    }
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_NE(reasons[0].find("Attempt 1 failed: segment 1"), std::string::npos) << reasons[0];
    EXPECT_NE(reasons[0].find("500"), std::string::npos) << reasons[0];
    EXPECT_NE(reasons[1].find("Attempt 2 failed"), std::string::npos) << reasons[1];
    fs::remove(dir / "Clip.ts");

    const Run failing = download(entry(mediaUrl("hls-ts", "?fail-segment=2&fail-times=99")));
    EXPECT_EQ(failing.item.status, kStatusReady);
    EXPECT_EQ(failing.progress, "Failed");
    EXPECT_NE(failing.item.error.find("segment 2"), std::string::npos) << failing.item.error;
    EXPECT_NE(failing.item.error.find("(gave up after 5 attempts)"), std::string::npos)
        << failing.item.error;
    EXPECT_EQ(failing.item.hlsHeld.pieces, 2);
    const std::string kept = ReadFile(dir / failing.item.filenamet);
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(failing.item.hlsHeld.bytes));
    EXPECT_TRUE(kept == expected.substr(0, kept.size()));
}

// Byte-range segments whose answers name other bytes, or another full size, are never
// written: the run retries them and ends failed with the reason, or, when a later answer is
// right, done with the exact bytes. A whole file or honest short parts are cut to the range.
TEST_F(HlsRunTest, WrongByteRangeAnswersNeverEndDoneWithWrongBytes) {
    struct Case {
        std::string answer;
        std::string reason; // empty: done with the exact bytes
    };
    const std::vector<Case> cases = {
        {"other-bytes", "holds other bytes"},
        {"wrong-total", "another full size"},
        {"other-bytes-once", ""},
        {"whole", ""},
        {"short", ""},
    };
    const std::string expected = expectedStream("hls-ts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const Run run = download(entry(mediaUrl("hls-wrong-range", "?answer=" + c.answer)));
        if (c.reason.empty()) {
            ASSERT_EQ(run.item.status, kStatusDone) << run.item.error;
            EXPECT_TRUE(ReadFile(dir / "Clip.ts") == expected);
            fs::remove(dir / "Clip.ts");
        } else {
            EXPECT_EQ(run.item.status, kStatusReady);
            EXPECT_EQ(run.progress, "Failed");
            EXPECT_NE(run.item.error.find(c.reason), std::string::npos) << run.item.error;
            EXPECT_NE(run.item.error.find("(gave up after 5 attempts)"), std::string::npos)
                << run.item.error;
            EXPECT_FALSE(fs::exists(dir / "Clip.ts"));
            for (const std::string& name : FilesIn(dir.path())) {
                const std::string kept = ReadFile(dir / name);
                EXPECT_TRUE(kept == expected.substr(0, kept.size())) << "wrong bytes were kept";
                fs::remove(dir / name);
            }
        }
    }
}

} // namespace
} // namespace vidmora
