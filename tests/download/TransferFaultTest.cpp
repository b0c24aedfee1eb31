// Transfers against servers that misbehave as real networks do: each run ends done with
// exactly the server's bytes, or fails with the reason once its attempts are spent; a
// continued download never starts over when it need not.
#include "download/ApplyDownloadEvent.h"
#include "download/TDownloadThread.h"
#include "support/DemoSiteSuite.h"
#include "support/DownloadEntry.h"
#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/QuickRetries.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"
#include "text/ShowableText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace vidmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::FilesIn;
using test::ReadFile;

// The bytes of version `version` of a faulty file of the demo site.
std::string FaultyFileBytes(std::size_t size, std::size_t version) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i + 13 * version) % 251);
    }
    return bytes;
}

// What the site's ledger says of one faulty file.
struct Ledger {
    std::uint64_t sent = 0;
    int busy = 0;                    // requests turned away by the connection limit
    std::vector<std::string> ranges; // "-" for a request without a Range
};

class TransferFaultTest : public test::DemoSiteSuite<TransferFaultTest> {
public:
    static test::DemoSite::Options SiteOptions() { return {.extraArgs = {"--stall-ms", "20000"}}; }

protected:
    // A faulty file of its own name (so that its ledger is its own), with the given query.
    std::string faultyUrl(const std::string& query) {
        name_ = "file" + std::to_string(++lastKey);
        return site->httpBase() + "/fault/" + name_ + "?" + query;
    }

    Ledger ledger() const {
        HttpClient client;
        std::istringstream lines(client.get(site->httpBase() + "/fault-ledger/" + name_));
        Ledger result;
        std::string word;
        std::string value;
        while (lines >> word >> value) {
            if (word == "sent") {
                result.sent = std::stoull(value);
            } else if (word == "busy") {
                result.busy = std::stoi(value);
            } else {
                result.ranges.push_back(value);
            }
        }
        return result;
    }

    TItem entry(const std::string& url, std::int64_t size) {
        return test::DownloadEntry(++lastKey, url, size, dir.path());
    }

    struct Run {
        std::vector<DownloadEvent> events;
        TItem item; // as the list holds it once every event was applied
        std::string progress;
    };
    Run run(TDownloadThread& worker, const TItem& item, test::EventRecorder& sink) {
        worker.setRetryPolicy(test::QuickRetries());
        worker.start();
        worker.join();
        Run result{sink.events(), item, {}};
        for (const DownloadEvent& event : result.events) {
            const DownloadRowChange row = ApplyDownloadEvent(result.item, event);
            if (row.progressText) {
                result.progress = *row.progressText;
            }
        }
        return result;
    }
    Run download(const TItem& item, HttpClientSettings client = {}) {
        test::EventRecorder sink;
        TDownloadThread worker(item, sink, client);
        return run(worker, item, sink);
    }

    // Runs `item` until its row shows `percent`, stops it (every connection must end within
    // 2 s) and applies the run's events to `item`, as the list would.
    void stopAt(TItem& item, const std::string& percent) {
        test::EventRecorder sink;
        {
            TDownloadThread worker(item, sink);
            worker.start();
            ASSERT_TRUE(sink.waitFor(
                [&](const DownloadEvent& e) { return e.progressText == percent; }, 20s));
            const auto stopped = Clock::now();
            worker.stop();
            worker.join();
            EXPECT_LT(Clock::now() - stopped, 2s);
        }
        const std::vector<DownloadEvent> events = sink.events();
        for (const DownloadEvent& event : events) {
            ApplyDownloadEvent(item, event);
        }
        EXPECT_EQ(item.status, kStatusReady);
        // The row's percentage never steps back, and the stop leaves the last one shown.
        std::string shown;
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            const auto& text = events[i].progressText;
            if (text && text->ends_with('%')) {
                if (!shown.empty()) {
                    EXPECT_GE(std::stoi(*text), std::stoi(shown)) << "after " << shown;
                }
                shown = *text;
            }
        }
        ASSERT_TRUE(events.back().progressText);
        EXPECT_EQ(*events.back().progressText, shown) << "a stop keeps the last percentage";
        ASSERT_EQ(FilesIn(dir.path()), std::vector<std::string>{item.filenamet});
        item.thread_id = ++lastKey;
    }

    static inline std::uint32_t lastKey = 9000;
    std::string name_;
    test::TempDir dir;
};

TEST_F(TransferFaultTest, EachFaultEndsDoneWithTheExactBytes) {
    struct Case {
        std::string name;
        std::string query;
        std::size_t version; // of the bytes that end in the file
        // Pieces of the reason of the first retry; empty: no retry.
        std::vector<std::string> firstRetry;
    };
    constexpr std::size_t kSize = 1'000'000;
    const std::vector<Case> cases = {
        {"plain", "", 0, {}},
        // After an attempt that brought bytes the next follows at once, and says so.
        {"every connection breaks", "break-after=300000", 0, {"reset", "again in 0.1 s"}},
        {"the first connection breaks", "break-after=400000&break-first=1", 0, {"reset"}},
        {"range ignored", "break-after=400000&break-first=1&ignore-range=1", 0, {"reset"}},
        {"wrong Content-Range", "break-after=400000&break-first=1&wrong-range=1", 0, {"reset"}},
        {"file changed on the server",
         "break-after=400000&break-first=1&changing-etag=1",
         1,
         {"reset"}},
        {"503 once", "refuse=503", 0, {"503"}},
        {"429 twice with Retry-After",
         "refuse=429&refuse-times=2&retry-after=1",
         0,
         {"429", "again in 1 s"}},
        {"stall", "stall-after=400000", 0, {"no data received for 1 s"}},
        // Bodies that end short, each continued from the bytes held.
        {"short body with a length", "short-body=300000&break-first=1", 0, {"remaining"}},
        {"short body without a length",
         "short-body=500000&no-length=1&break-first=1",
         0,
         {"the server sent 500000 bytes of 1000000 bytes"}},
        {"every body short, without a length", "short-body=300000&no-length=1", 0, {"300000"}},
        {"no length, whole", "no-length=1", 0, {}},
        {"empty body", "empty-body=1&break-first=1", 0, {"announced 0 bytes"}},
        {"empty body without a length",
         "empty-body=1&no-length=1&break-first=1",
         0,
         {"empty body for a file of 1000000 bytes"}},
        // Ranges answered honestly with fewer bytes than asked: taken, and the rest asked for
        // without a failed attempt in between.
        {"capped ranges", "break-after=200000&break-first=1&cap-range=300000", 0, {"reset"}},
        {"capped ranges, each broken", "break-after=200000&cap-range=300000", 0, {"reset"}},
        {"unknown total in Content-Range",
         "break-after=400000&break-first=1&star-total=1",
         0,
         {"reset"}},
    };
    HttpClientSettings client;
    client.stallTimeout = 1s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = faultyUrl("bytes=" + std::to_string(kSize) + "&" + c.query);
        const Run result = download(entry(url, kSize), client);
        ASSERT_EQ(result.item.status, kStatusDone) << result.item.error;
        EXPECT_EQ(result.progress, "100%");
        EXPECT_EQ(result.item.error, "");
        EXPECT_TRUE(ReadFile(dir / "Clip.flv") == FaultyFileBytes(kSize, c.version));
        const auto retry =
            std::find_if(result.events.begin(), result.events.end(),
                         [](const DownloadEvent& e) { return e.progressText == "Retrying"; });
        if (c.firstRetry.empty()) {
            EXPECT_EQ(retry, result.events.end());
        } else {
            ASSERT_NE(retry, result.events.end());
            ASSERT_TRUE(retry->error);
            EXPECT_NE(retry->error->find("Attempt 1 failed"), std::string::npos) << *retry->error;
            for (const std::string& piece : c.firstRetry) {
                EXPECT_NE(retry->error->find(piece), std::string::npos) << *retry->error;
            }
        }
        fs::remove(dir / "Clip.flv");
        EXPECT_TRUE(FilesIn(dir.path()).empty());
    }
}

// Answers that can never make the file: refused at once when their bytes are not the file's,
// or given up after five attempts in a row that came no closer to the end, however many
// bytes they sent again after a start-over.
TEST_F(TransferFaultTest, AnswersThatCannotMakeTheFileFailWithTheReason) {
    struct Case {
        std::string name;
        std::string query;
        std::int64_t size; // as the HEAD measured it
        std::string reason;
        std::size_t mostRequests;
    };
    constexpr std::int64_t kSize = 4'000'000;
    const std::vector<Case> cases = {
        {"compressed", "gzip=1", kSize, "encoded as \"gzip\" (Content-Encoding)", 1},
        {"always empty", "empty-body=1", kSize, "announced 0 bytes for a file of 4000000 bytes", 5},
        {"always empty, without a length", "empty-body=1&no-length=1", kSize,
         "empty body for a file of 4000000 bytes (gave up after 5 attempts)", 5},
        {"wrong ranges and a break every 1 MB", "wrong-range=1&break-after=1000000", kSize,
         "does not continue", 6},
        {"unknown totals and a break, no size known", "star-total=1&no-length=1&break-after=300000",
         kSizeUnknown, "does not continue", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run result =
            download(entry(faultyUrl("bytes=" + std::to_string(kSize) + "&" + c.query), c.size));
        EXPECT_EQ(result.item.status, kStatusReady);
        EXPECT_EQ(result.progress, "Failed");
        EXPECT_NE(result.item.error.find(c.reason), std::string::npos) << result.item.error;
        if (c.mostRequests > 1) {
            EXPECT_NE(result.item.error.find("(gave up after"), std::string::npos)
                << result.item.error;
        }
        const Ledger sent = ledger();
        EXPECT_LE(sent.ranges.size(), c.mostRequests);
        EXPECT_LE(sent.sent, static_cast<std::uint64_t>(2 * kSize)) << "a bounded cost";
        for (const std::string& name : FilesIn(dir.path())) {
            fs::remove(dir / name);
        }
    }
}

// A server's status line reaches the row (its tool tip, Video Info) without control codes and
// cut, in every retry as in the end, and the count of attempts survives the cut.
TEST_F(TransferFaultTest, RetryReasonsQuoteTheServerShowably) {
    test::RawHttpServer server([](int socket, const std::atomic<bool>&) {
        test::RawHttpServer::sendAll(socket, "HTTP/1.1 503 Busy\x1b]0;owned\x07\xC2\x9B" +
                                                 std::string(5000, 'x') +
                                                 "\r\nContent-Length: 0\r\n\r\n");
    });
    const Run result = download(entry(server.url("/v.flv"), 1000));
    EXPECT_EQ(result.progress, "Failed");
    EXPECT_NE(result.item.error.find("(gave up after 5 attempts)"), std::string::npos)
        << result.item.error;
    int retries = 0;
    for (const DownloadEvent& event : result.events) {
        if (!event.error || event.error->empty()) {
            continue;
        }
        retries += event.progressText == "Retrying" ? 1 : 0;
        EXPECT_NE(event.error->find("503 Busy?]0;owned??xxx"), std::string::npos) << *event.error;
        EXPECT_LE(event.error->size(), kMaxShownBytes);
        for (const char c : *event.error) {
            ASSERT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127) << *event.error;
        }
    }
    EXPECT_EQ(retries, 4);
}

// A connection that breaks now and then costs only the bytes it lost: every attempt after
// the first asks for the bytes from those held on.
TEST_F(TransferFaultTest, ABrokenConnectionContinuesWhereItBroke) {
    constexpr std::size_t kSize = 1'000'000;
    const Run result = download(entry(faultyUrl("bytes=1000000&break-after=300000"), kSize));
    ASSERT_EQ(result.item.status, kStatusDone) << result.item.error;
    const Ledger sent = ledger();
    EXPECT_LE(sent.sent, kSize + kSize / 10);
    ASSERT_GE(sent.ranges.size(), 4u);
    EXPECT_EQ(sent.ranges[0], "-");
    EXPECT_EQ(sent.ranges[1].substr(0, 6), "bytes=");
}

TEST_F(TransferFaultTest, RefusalsThatDoNotPassFailWithTheReason) {
    struct Case {
        std::string name;
        std::string query;
        std::string reason;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"forbidden", "refuse=403", "403", 1},
        {"always failing", "refuse=500&refuse-times=99", "500", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run result = download(entry(faultyUrl("bytes=1000&" + c.query), 1000));
        EXPECT_EQ(result.item.status, kStatusReady);
        EXPECT_EQ(result.progress, "Failed");
        EXPECT_NE(result.item.error.find(c.reason), std::string::npos) << result.item.error;
        EXPECT_EQ(ledger().ranges.size(), c.requests);
        EXPECT_TRUE(FilesIn(dir.path()).empty());
    }
    EXPECT_NE(download(entry(faultyUrl("bytes=1000&refuse=500&refuse-times=99"), 1000))
                  .item.error.find("(gave up after 5 attempts)"),
              std::string::npos);
}

// Stop keeps the file and the row's percentage; Start continues the file with a range from
// the bytes kept, and the file ends with exactly the server's bytes.
TEST_F(TransferFaultTest, StartAfterStopContinuesTheKeptFile) {
    constexpr std::size_t kSize = 1'000'000;
    const std::string url = faultyUrl("bytes=1000000&rate=400000");
    TItem item = entry(url, kSize);
    ASSERT_NO_FATAL_FAILURE(stopAt(item, "30%"));
    const auto kept = fs::file_size(dir / item.filenamet);
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(item.partialTotal, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(item.partialValidator, "\"v0\"");
    EXPECT_TRUE(item.partialMissing.empty()) << "a single stream holds its bytes in order";

    const Run second = download(item);
    ASSERT_EQ(second.item.status, kStatusDone) << second.item.error;
    EXPECT_TRUE(ReadFile(dir / "Clip.flv") == FaultyFileBytes(kSize, 0));
    const Ledger sent = ledger();
    ASSERT_EQ(sent.ranges.size(), 2u);
    EXPECT_EQ(sent.ranges[1], "bytes=" + std::to_string(kept) + "-");
    EXPECT_LE(sent.sent, kSize + 512 * 1024) << "the second run did not start over";
}

// A large file of a server that serves ranges and limits each connection comes over several
// connections, each range written at its place; a range whose connection breaks is fetched on from
// where it broke.
TEST_F(TransferFaultTest, SeveralConnectionsSurviveABrokenOne) {
    constexpr std::size_t kSize = 16 * 1024 * 1024;
    const Run result = download(entry(
        faultyUrl("bytes=" + std::to_string(kSize) + "&break-after=3000000&rate=4000000"), kSize));
    ASSERT_EQ(result.item.status, kStatusDone) << result.item.error;
    EXPECT_TRUE(ReadFile(dir / "Clip.flv") == FaultyFileBytes(kSize, 0));
    const Ledger sent = ledger();
    const auto closedRanges =
        std::count_if(sent.ranges.begin(), sent.ranges.end(), [](const std::string& range) {
            return range.starts_with("bytes=") && !range.ends_with("-");
        });
    EXPECT_GE(closedRanges, 4);
    // Each reset also loses what sat in the socket buffers; a range fetched again from its
    // start would cost far more.
    EXPECT_LE(sent.sent, kSize + kSize / 2);
}

// Over several connections, a server that answers each range with fewer bytes than asked, and
// says so, gives the whole file; one whose ranges name other bytes than asked gets one
// connection, which fetches the file once more from the start.
TEST_F(TransferFaultTest, SeveralConnectionsTakeHonestPartsAndFallBackFromWrongRanges) {
    constexpr std::size_t kSize = 16 * 1024 * 1024;
    struct Case {
        std::string name;
        std::string query;
        bool oneConnection;
    };
    const std::vector<Case> cases = {
        {"capped ranges", "cap-range=1000000", false},
        {"wrong ranges", "wrong-range=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run result = download(
            entry(faultyUrl("bytes=" + std::to_string(kSize) + "&rate=4000000&" + c.query), kSize));
        ASSERT_EQ(result.item.status, kStatusDone) << result.item.error;
        EXPECT_TRUE(ReadFile(dir / "Clip.flv") == FaultyFileBytes(kSize, 0));
        const bool fellBack =
            std::any_of(result.events.begin(), result.events.end(), [](const DownloadEvent& e) {
                return e.error &&
                       e.error->find("going on over one connection") != std::string::npos;
            });
        EXPECT_EQ(fellBack, c.oneConnection);
        const Ledger sent = ledger();
        const auto closedRanges =
            std::count_if(sent.ranges.begin(), sent.ranges.end(), [](const std::string& range) {
                return range.starts_with("bytes=") && !range.ends_with("-");
            });
        EXPECT_GE(closedRanges, 2) << "the ranges ran over several connections";
        fs::remove(dir / "Clip.flv");
    }
}

// The bytes outside `missing` (in order) of a file of `total` bytes.
std::vector<ByteRange> InPlace(const std::vector<ByteRange>& missing, std::int64_t total) {
    std::vector<ByteRange> ranges;
    std::int64_t from = 0;
    for (const ByteRange& gap : missing) {
        if (gap.begin > from) {
            ranges.push_back({from, gap.begin});
        }
        from = gap.end;
    }
    if (from < total) {
        ranges.push_back({from, total});
    }
    return ranges;
}

// A server that allows two connections at a time turns the others away with 503: the download
// goes on over fewer connections and is not held up by the refusals.
TEST_F(TransferFaultTest, AServerThatLimitsConnectionsGetsFewer) {
    constexpr std::size_t kSize = 16 * 1024 * 1024;
    const Run result = download(entry(
        faultyUrl("bytes=" + std::to_string(kSize) + "&rate=4000000&max-connections=2"), kSize));
    ASSERT_EQ(result.item.status, kStatusDone) << result.item.error;
    EXPECT_TRUE(ReadFile(dir / "Clip.flv") == FaultyFileBytes(kSize, 0));
    const Ledger sent = ledger();
    EXPECT_GE(sent.busy, 1) << "more than two connections were tried";
    // Each extra connection comes back once at most; a turned-away one that kept asking would
    // count far more.
    EXPECT_LE(sent.busy, 16);
    EXPECT_LE(sent.sent, kSize + kSize / 4);
}

// Stop ends every connection at once; the entry keeps the map of the ranges still missing,
// and the next run asks only for those and ends with the exact bytes.
TEST_F(TransferFaultTest, StopWhileSeveralConnectionsRunKeepsTheFinishedRanges) {
    constexpr std::int64_t kSize = 16 * 1024 * 1024;
    const std::string bytes = FaultyFileBytes(kSize, 0);
    TItem item = entry(faultyUrl("bytes=" + std::to_string(kSize) + "&rate=1000000"), kSize);
    ASSERT_NO_FATAL_FAILURE(stopAt(item, "40%"));
    ASSERT_GE(item.partialMissing.size(), 2u) << "the ranges ran side by side";
    std::int64_t missingBytes = 0;
    for (const ByteRange& gap : item.partialMissing) {
        missingBytes += gap.size();
    }
    EXPECT_LT(missingBytes, kSize * 65 / 100);
    const std::string kept = ReadFile(dir / item.filenamet);
    for (const ByteRange& range : InPlace(item.partialMissing, kSize)) {
        ASSERT_LE(range.end, static_cast<std::int64_t>(kept.size()));
        ASSERT_TRUE(kept.compare(range.begin, range.size(), bytes, range.begin, range.size()) == 0)
            << "bytes " << range.begin << "-" << range.end << " are not the server's";
    }
    const Ledger before = ledger();

    item.url = site->httpBase() + "/fault/" + name_ + "?bytes=" + std::to_string(kSize);
    const Run second = download(item);
    ASSERT_EQ(second.item.status, kStatusDone) << second.item.error;
    EXPECT_TRUE(ReadFile(dir / "Clip.flv") == bytes);
    EXPECT_TRUE(second.item.partialMissing.empty());
    const Ledger after = ledger();
    // A range taken over in part loses what its first connection had in flight; a file
    // fetched again would cost far more.
    EXPECT_LE(after.sent - before.sent, static_cast<std::uint64_t>(missingBytes + kSize / 4));
    for (std::size_t i = before.ranges.size(); i < after.ranges.size(); ++i) {
        std::int64_t first = -1;
        std::int64_t last = -1;
        ASSERT_EQ(std::sscanf(after.ranges[i].c_str(), "bytes=%ld-%ld", &first, &last), 2)
            << after.ranges[i];
        EXPECT_TRUE(
            std::any_of(item.partialMissing.begin(), item.partialMissing.end(),
                        [&](const ByteRange& gap) { return first >= gap.begin && last < gap.end; }))
            << "asked again for bytes in place: " << after.ranges[i];
    }
}

// Ranges of another version never land beside the bytes held: when the server's answers show
// that the file changed, the run starts again from 0 over one connection and ends with the
// new version's bytes.
TEST_F(TransferFaultTest, AFileThatChangedBetweenRangesStartsOver) {
    constexpr std::int64_t kSize = 16 * 1024 * 1024;
    struct Case {
        std::string name;
        std::string query; // of the file on the second run
        std::int64_t size; // of the file on the second run
        bool newVersion;   // whose bytes are those of the last request's version
    };
    const std::vector<Case> cases = {
        {"new version (another ETag)", "&changing-etag=1", kSize, true},
        {"the file grew", "", kSize + 5'000'000, false},
        {"the file shrank", "", kSize / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TItem item = entry(faultyUrl("bytes=" + std::to_string(kSize) + "&rate=1000000"), kSize);
        ASSERT_NO_FATAL_FAILURE(stopAt(item, "10%"));
        ASSERT_FALSE(item.partialMissing.empty());

        item.url =
            site->httpBase() + "/fault/" + name_ + "?bytes=" + std::to_string(c.size) + c.query;
        const Run second = download(item);
        ASSERT_EQ(second.item.status, kStatusDone) << second.item.error;
        EXPECT_EQ(second.item.error, "");
        const Ledger sent = ledger();
        ASSERT_EQ(sent.ranges.back(), "-") << "the last request is for the whole file";
        EXPECT_TRUE(ReadFile(dir / "Clip.flv") ==
                    FaultyFileBytes(c.size, c.newVersion ? sent.ranges.size() - 1 : 0));
        const auto notice =
            std::find_if(second.events.begin(), second.events.end(), [](const DownloadEvent& e) {
                return e.error && e.error->find("again from the start") != std::string::npos;
            });
        EXPECT_NE(notice, second.events.end());
        fs::remove(dir / "Clip.flv");
    }
}

} // namespace
} // namespace vidmora
