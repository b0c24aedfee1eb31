// The download worker against real servers: the demo site for streams and their faults,
// a local server for the request headers, real files in a temporary folder.
#include "download/TDownloadThread.h"
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/DownloadEntry.h"
#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/QuickRetries.h"
#include "support/TempDir.h"
#include "text/FmtFileSize.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace vidmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::FilesIn;
using test::ReadFile;

// Collects the progress texts of the events in order, skipping events that carry none.
std::vector<std::string> ProgressTexts(const std::vector<DownloadEvent>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events) {
        if (event.progressText) {
            texts.push_back(*event.progressText);
        }
    }
    return texts;
}

// True when this process still has `path` open.
bool IsOpenHere(const std::filesystem::path& path) {
    std::error_code error;
    // weakly_canonical resolves symbolic links, so the path compares equal to the targets the
    // kernel reports. Failures go into error instead of throwing.
    const auto wanted = std::filesystem::weakly_canonical(path, error);
    // Each entry in /proc/self/fd is a symbolic link to the file that one descriptor of this
    // process refers to. A descriptor that cannot be read yields an empty path, which never
    // matches.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        if (std::filesystem::read_symlink(fd.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

// The byte at offset o of the demo site's pattern stream is o modulo 251.
bool IsPattern(const std::string& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Byte i must equal i mod 251, so offset 251 holds 0 and offset 300 holds 49. The check
        // starts at index 0, so data must begin at offset 0 of the stream.
        if (static_cast<unsigned char>(data[i]) != i % 251) {
            return false;
        }
    }
    return true;
}

// Every run reports under its own key, begins at 2 and ends with exactly one last event.
void ExpectWellFormedRun(const std::vector<DownloadEvent>& events, std::uint32_t key) {
    // An ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().status, kStatusDownloading);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].key, key) << "event " << i;
        // finished must be true on the last event and false on every other, so exactly one event
        // ends the run.
        EXPECT_EQ(events[i].finished, i + 1 == events.size()) << "event " << i;
    }
    EXPECT_TRUE(events.back().enableButtons);
}

class DownloadThreadTest : public test::DemoSiteSuite<DownloadThreadTest> {
public:
    static test::DemoSite::Options SiteOptions() { return {.extraArgs = {"--stall-ms", "20000"}}; }

protected:
    static std::string streamUrl(const std::string& key) {
        return site->httpBase() + "/media/" + key + "/480.mp4";
    }
    static std::string bigUrl(std::size_t bytes) {
        return site->httpBase() + "/big.bin?bytes=" + std::to_string(bytes);
    }

    // The size of `url` as the grabber measures it, with a HEAD; unknown when that fails.
    static std::int64_t measured(const std::string& url) {
        try {
            return HttpClient().head(url);
        } catch (const HttpError&) {
            return kSizeUnknown;
        }
    }

    TItem entry(const std::string& url, std::int64_t size, const std::string& name = "video") {
        // lastKey is static and starts at 100, so the first entry gets key 101. Keys keep rising
        // across all tests of the suite and never repeat in one process.
        return test::DownloadEntry(++lastKey, url, size, dir.path(), name);
    }

    struct Result {
        std::vector<DownloadEvent> events;
        TItem item;
    };
    Result download(const TItem& item) {
        test::EventRecorder sink;
        TDownloadThread worker(item, sink);
        // Only runs made through download use test::QuickRetries. Tests that build a worker
        // themselves keep the worker's own retry policy.
        worker.setRetryPolicy(test::QuickRetries());
        worker.start();
        worker.join();
        // The events are read after join, so they hold the whole run.
        return {sink.events(), worker.item()};
    }

    static inline std::uint32_t lastKey = 100;
    test::TempDir dir;
};

TEST_F(DownloadThreadTest, KnownSizeRisesToHundredAndEndsDoneWithTheServedBytes) {
    const std::string url = streamUrl("json-basic");
    HttpClient reference;
    const std::string served = reference.get(url);
    // A separate client fetches the reference bytes. The size floor keeps the body large enough
    // for several percentage steps.
    ASSERT_GT(served.size(), 10000u);

    const Result run = download(entry(url, static_cast<std::int64_t>(served.size()), "Sunset"));
    ExpectWellFormedRun(run.events, run.item.thread_id);
    EXPECT_EQ(run.events.back().status, kStatusDone);
    EXPECT_EQ(run.item.status, kStatusDone);

    // "0%" at the start, rising percentages to "100%", and no step back to "0%" for the
    // finishing stage of a download kept as it came; a text is posted only when it changes.
    const auto texts = ProgressTexts(run.events);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "0%");
    EXPECT_EQ(texts.back(), "100%");
    int previous = 0;
    // The first "0%" and the last "100%" are skipped. Each text between them must be strictly
    // above the one before, so a repeated or falling text fails.
    for (auto text = texts.begin() + 1; text != texts.end() - 1; ++text) {
        const int percent = std::stoi(*text);
        EXPECT_GT(percent, previous) << *text;
        previous = percent;
    }
    for (const auto& event : run.events) {
        EXPECT_FALSE(event.converting) << "nothing to convert";
    }

    std::string tempName;
    for (const auto& event : run.events) {
        // The last temporary name posted wins.
        if (event.filenamet) {
            tempName = *event.filenamet;
        }
        EXPECT_FALSE(event.sizeText) << "a known size keeps its Size text";
    }
    // The part is named after the video while it is written.
    EXPECT_EQ(tempName, "Sunset.part");
    EXPECT_EQ(run.item.filename, "Sunset.mp4"); // named for what the server sent
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Sunset.mp4"});
    // The comparison sits inside EXPECT_TRUE, so a mismatch does not print both bodies.
    EXPECT_TRUE(ReadFile(dir / "Sunset.mp4") == served);
}

TEST_F(DownloadThreadTest, UnknownSizeCountsEventsAndShowsTheBytesReceived) {
    const std::string url = streamUrl("stream-chunked");
    HttpClient reference;
    const std::string served = reference.get(url);

    const Result run = download(entry(url, kSizeUnknown, "Tape"));
    ExpectWellFormedRun(run.events, run.item.thread_id);
    EXPECT_EQ(run.item.status, kStatusDone);
    EXPECT_TRUE(ReadFile(dir / "Tape.mp4") == served);

    std::vector<std::string> counted;
    std::vector<std::string> sizes;
    for (const auto& event : run.events) {
        if (event.sizeText) {
            sizes.push_back(*event.sizeText);
            ASSERT_TRUE(event.progressText) << "each step shows the bytes and the count";
        }
        // Events that carry a status, or show the starting "0%", are not counting steps. The rest
        // must run 1% to 100% and then start again: index 0 gives "1%", index 99 gives "100%",
        // index 100 gives "1%".
        if (event.progressText && !event.status && *event.progressText != "0%") {
            counted.push_back(*event.progressText);
        }
    }
    ASSERT_FALSE(counted.empty());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        EXPECT_EQ(counted[i], std::to_string(i % 100 + 1) + "%");
    }
    ASSERT_FALSE(sizes.empty());
    // The last Size text is the formatted size of the whole served body.
    EXPECT_EQ(sizes.back(), FmtFileSize(static_cast<std::int64_t>(served.size())));
}

TEST_F(DownloadThreadTest, RedirectsAreFollowed) {
    HttpClient reference;
    const std::string served = reference.get(streamUrl("json-basic"));
    const std::string url = streamUrl("stream-redirect");
    // The entry carries the byte count of json-basic, and the saved file must have exactly that
    // many bytes.
    const Result run = download(entry(url, static_cast<std::int64_t>(served.size()), "Detour"));
    ExpectWellFormedRun(run.events, run.item.thread_id);
    EXPECT_EQ(run.item.status, kStatusDone);
    EXPECT_EQ(ReadFile(dir / "Detour.mp4").size(), served.size());
}

// A failed transfer must not look like a download that runs for ever: the entry goes back
// to 1 with "Failed" and the reason. A transfer that broke off after some bytes was tried
// again until it gave up, and keeps what arrived for the next run; nothing else stays.
TEST_F(DownloadThreadTest, FailedTransfersEndAsFailedWithTheReason) {
    struct Case {
        std::string name;
        std::string url;
        std::string saveto;
        std::string reason; // a piece of the message
        bool keepsPart;
    };
    const std::string folder = dir.path().string();
    // keepsPart marks the transfers that broke off after some bytes. Only those must leave their
    // part file behind.
    const std::vector<Case> cases = {
        {"not found", streamUrl("stream-404"), folder, "404", false},
        {"server error", streamUrl("stream-500"), folder, "500", false},
        {"truncated body", streamUrl("stream-truncated"), folder, "attempts)", true},
        {"connection reset", streamUrl("stream-reset"), folder, "attempts)", true},
        {"connection refused", "http://127.0.0.1:1/video.flv", folder, "after 5 attempts)", false},
        {"missing save folder", streamUrl("json-basic"), folder + "/missing", "missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // measured turns a failing HEAD into kSizeUnknown, as the grabber would record it.
        TItem item = entry(c.url, measured(c.url));
        // saveto is set per case, so the last case points at a folder that does not exist.
        item.saveto = c.saveto;
        const Result run = download(item);
        ExpectWellFormedRun(run.events, item.thread_id);
        const DownloadEvent& last = run.events.back();
        EXPECT_EQ(last.status, kStatusReady);
        EXPECT_EQ(last.progressText, "Failed");
        ASSERT_TRUE(last.error);
        EXPECT_FALSE(last.error->empty());
        EXPECT_NE(last.error->find(c.reason), std::string::npos) << *last.error;
        // The entry's error must match the text of the last event.
        EXPECT_EQ(run.item.error, *last.error);
        const auto files = FilesIn(dir.path());
        if (c.keepsPart) {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(files[0], run.item.filenamet);
            // The kept part must be the temporary file the entry names, and no descriptor of this
            // process may still hold it. It is then deleted, so the next case starts with an empty
            // folder.
            EXPECT_FALSE(IsOpenHere(dir / files[0]));
            std::filesystem::remove(dir / files[0]);
        } else {
            EXPECT_TRUE(files.empty());
        }
    }
}

TEST_F(DownloadThreadTest, StopDuringAStallEndsAtOnceAndClosesTheFile) {
    test::EventRecorder sink;
    const TItem item = entry(streamUrl("stream-stall"), measured(streamUrl("stream-stall")));
    TDownloadThread worker(item, sink);
    worker.start();
    // The stall begins after a quarter of the stream.
    ASSERT_TRUE(sink.waitFor([](const DownloadEvent& e) { return e.filenamet.has_value(); }, 10s));
    // The pause gives the transfer time to reach the stall, so stop meets a blocked read.
    std::this_thread::sleep_for(500ms);
    const auto stopped = Clock::now();
    worker.stop();
    ASSERT_TRUE(sink.waitFor([](const DownloadEvent& e) { return e.finished; }, 5s));
    // The final event must arrive within 2 s of stop, far sooner than the stall would end by
    // itself.
    EXPECT_LT(Clock::now() - stopped, 2s);
    worker.join();

    const auto events = sink.events();
    ExpectWellFormedRun(events, item.thread_id);
    EXPECT_EQ(events.back().status, kStatusReady);
    // The row keeps the share that arrived; the next Start continues from there.
    EXPECT_EQ(events.back().progressText, "25%");
    // A stop is not a failure, so no error text is posted.
    EXPECT_EQ(events.back().error.value_or(""), "");
    // A stopped run keeps what arrived under its temporary name, closed.
    const auto files = FilesIn(dir.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], worker.item().filenamet);
    EXPECT_GT(std::filesystem::file_size(dir / files[0]), 0u);
    EXPECT_FALSE(IsOpenHere(dir / files[0]));

    // Started again, the entry gets a new run with a new key and a new temporary name.
    TItem again = item;
    // The second run needs its own key, and a plain 200000-byte body that does not stall.
    again.thread_id = ++lastKey;
    again.url = bigUrl(200000);
    again.size = 200000;
    const Result second = download(again);
    ExpectWellFormedRun(second.events, again.thread_id);
    EXPECT_EQ(second.item.status, kStatusDone);
    // The restarted run writes under a temporary name different from the stopped one.
    EXPECT_NE(second.item.filenamet, worker.item().filenamet);
}

TEST_F(DownloadThreadTest, StopBeforeAnyDataLeavesNoEmptyFile) {
    test::EventRecorder sink;
    TDownloadThread worker(entry(bigUrl(1000000), 1000000), sink);
    // stop is called before start. The run still posts a full sequence of events, ends ready at
    // "0%", and creates no file.
    worker.stop();
    worker.start();
    worker.join();
    const auto events = sink.events();
    // key() supplies the expected key, since the entry was built inline.
    ExpectWellFormedRun(events, worker.key());
    EXPECT_EQ(events.back().status, kStatusReady);
    EXPECT_EQ(events.back().progressText, "0%");
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST_F(DownloadThreadTest, HttpsWithTheSiteCaAndTlsFailureWithout) {
    test::DemoSite::Options options;
    options.https = true;
    // A second demo site serves HTTPS. Its CA file is handed to the first worker through the third
    // constructor argument.
    test::DemoSite secure(options);
    const std::string url = secure.httpsBase() + "/big.bin?bytes=300000";

    test::EventRecorder sink;
    HttpClientSettings client;
    client.caFile = secure.caFile().string();
    TDownloadThread trusted(entry(url, 300000, "secure"), sink, client);
    trusted.start();
    trusted.join();
    EXPECT_EQ(trusted.item().status, kStatusDone) << trusted.item().error;
    EXPECT_TRUE(IsPattern(ReadFile(dir / "secure.flv")));

    // download builds the worker without the CA file, so certificate verification fails and the
    // run ends "Failed".
    const Result refused = download(entry(url, 300000, "refused"));
    ExpectWellFormedRun(refused.events, refused.item.thread_id);
    EXPECT_EQ(refused.events.back().progressText, "Failed");
    EXPECT_FALSE(refused.item.error.empty());
    // The failed TLS run leaves nothing behind; only the trusted download is in the folder.
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"secure.flv"});
}

TEST_F(DownloadThreadTest, EightDownloadsAtOnceIntoOneFolder) {
    constexpr int kCount = 8;
    test::EventRecorder sink;
    std::vector<std::unique_ptr<TDownloadThread>> workers;
    std::vector<TItem> items;
    for (int i = 0; i < kCount; ++i) {
        // Sizes step by 4099 bytes (2000000, 2004099, and so on). A file that received another
        // worker's bytes would then have the wrong length.
        const std::size_t bytes = 2'000'000 + static_cast<std::size_t>(i) * 4099;
        items.push_back(
            entry(bigUrl(bytes), static_cast<std::int64_t>(bytes), "video" + std::to_string(i)));
        workers.push_back(std::make_unique<TDownloadThread>(items.back(), sink));
    }
    for (auto& worker : workers) {
        worker->start();
    }
    std::set<std::string> tempNames;
    for (int i = 0; i < kCount; ++i) {
        workers[i]->join();
        EXPECT_EQ(workers[i]->item().status, kStatusDone) << workers[i]->item().error;
        tempNames.insert(workers[i]->item().filenamet);
        const std::string data = ReadFile(dir / ("video" + std::to_string(i) + ".flv"));
        EXPECT_EQ(data.size(), static_cast<std::size_t>(items[i].size));
        EXPECT_TRUE(IsPattern(data)) << i;
    }
    // Eight workers sharing one folder must each have chosen their own temporary name.
    EXPECT_EQ(tempNames.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(FilesIn(dir.path()).size(), static_cast<std::size_t>(kCount));
    int finished = 0;
    for (const auto& event : sink.events()) {
        finished += event.finished ? 1 : 0;
    }
    // All workers post to one sink, so it must hold exactly one finished event per worker.
    EXPECT_EQ(finished, kCount);
}

TEST_F(DownloadThreadTest, PlaylistStreamsAreFetchedSegmentBySegment) {
    const std::string url = site->httpBase() + "/hls/hls-ts/media-480.m3u8";
    const Result run = download(entry(url, kSizePlaylist, "Canal"));
    ExpectWellFormedRun(run.events, run.item.thread_id);
    ASSERT_EQ(run.item.status, kStatusDone) << run.item.error;
    const std::string data = ReadFile(dir / "Canal.ts");
    ASSERT_GT(data.size(), 188u * 10);
    // MPEG-TS packets are 188 bytes and each starts with the sync byte 0x47. The size check
    // therefore asks for more than ten packets.
    EXPECT_EQ(data[0], 0x47) << "an MPEG-TS stream";

    // Size: the bytes so far; Progress: the share of the segments done, up to "100%".
    std::vector<std::string> sizes;
    for (const auto& event : run.events) {
        if (event.sizeText) {
            sizes.push_back(*event.sizeText);
        }
    }
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), FmtFileSize(static_cast<std::int64_t>(data.size())));
    const auto texts = ProgressTexts(run.events);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "25%"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100%"), texts.end());
}

TEST_F(DownloadThreadTest, RefusedPlaylistFailsWithTheReason) {
    // The test expects this playlist to be refused: the run fails and writes no file.
    const std::string url = site->httpBase() + "/hls/hls-live/media-480.m3u8";
    const Result run = download(entry(url, kSizePlaylist));
    ExpectWellFormedRun(run.events, run.item.thread_id);
    EXPECT_EQ(run.events.back().progressText, "Failed");
    EXPECT_FALSE(run.item.error.empty());
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST_F(DownloadThreadTest, AFullDiskFailsTheRunAndRemovesThePartialFile) {
    // A file size limit makes the writes fail as a full disk would.
    rlimit saved{};
    // The soft RLIMIT_FSIZE of 1000000 makes writes past that size fail. SIGXFSZ is ignored
    // because its default action would end the test process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1'000'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result run = download(entry(bigUrl(3'000'000), 3'000'000));
    // The limit and the handler are restored before any EXPECT, so later tests write without the
    // cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ExpectWellFormedRun(run.events, run.item.thread_id);
    EXPECT_EQ(run.events.back().progressText, "Failed");
    // The error must name the failed write, and the partial file must be removed.
    EXPECT_NE(run.item.error.find("write"), std::string::npos) << run.item.error;
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

} // namespace
} // namespace vidmora
