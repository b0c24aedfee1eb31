/*
 * Downloads HLS streams end to end from a local demo site, then checks the bytes written, the
 * progress callbacks and, with ffprobe, that the file decodes without errors. The fixture's
 * download opens the output file and gives DownloadHlsStream a callback that records the last byte
 * count, segments done and total. The callback also records whether both counts only grew, and the
 * file is closed even when the download throws. expectedStream fetches the same segments directly
 * with HttpClient to build the reference bytes. Separate suites run a slowed site to test stopping
 * and an HTTPS site with its own CA file.
 */
#include "download/convert/ChildProcess.h"
#include "download/hls/HlsDownloader.h"
#include "download/hls/HlsError.h"
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/ExpectThrow.h"
#include "support/Files.h"
#include "support/QuickRetries.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace vidmora {
namespace {

using namespace std::chrono_literals;
using test::DemoSite;
using test::ReadFile;
using test::TempDir;

// The lines of a playlist that name a resource, in order.
std::vector<std::string> AddressLines(const std::string& playlist) {
    // Lines that are blank or start with '#' are skipped as tags; every other line is kept as
    // written, relative or absolute.
    std::vector<std::string> lines;
    std::istringstream in(playlist);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// Runs ffprobe over the whole file, decoding every frame; "" when it read it without a
// complaint, else what it said.
std::string ProbeErrors(const std::filesystem::path& file) {
    // -count_frames makes ffprobe decode every frame, so damaged segments produce error text and
    // not only a bad header.
    auto probe =
        ChildProcess::start("/usr/bin/ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                                 "stream=nb_read_frames", file.string()});
    std::string errors;
    std::array<char, 4096> buffer{};
    for (;;) {
        // Reads the error stream in 4 KiB pieces, waiting up to 30 s for each, until it reports
        // anything other than data.
        auto read = probe.readError(buffer, 30s);
        if (read.status != ChildProcess::ReadStatus::Data) {
            break;
        }
        errors.append(buffer.data(), read.size);
    }
    const int code = probe.wait();
    // A non-zero exit is reported even when nothing was printed, so an empty result means both a
    // clean exit and silence.
    return code == 0 ? errors : "exit code " + std::to_string(code) + ": " + errors;
}

// `ordered` turns false for good the first time either the byte count or the done count goes down
// between calls.
struct ProgressSeen {
    std::int64_t lastBytes = 0;
    int lastDone = 0;
    int total = 0;
    int calls = 0;
    bool ordered = true;
};

// Fetched as by default, with pauses of milliseconds before a request is made again.
HlsOptions QuickOptions() {
    HlsOptions options;
    // Only the retry pauses are shortened; every other option keeps its default.
    options.retry = test::QuickRetries();
    return options;
}

class HlsDownloadTest : public test::DemoSiteSuite<HlsDownloadTest> {
protected:
    static std::string folder(const std::string& key) {
        // `site` is the suite's shared demo site; each kind of stream has its own folder under
        // /hls/.
        return site->httpBase() + "/hls/" + key + "/";
    }
    static std::string mediaUrl(const std::string& key) { return folder(key) + "media-480.m3u8"; }

    // The stream as it must come out: the plain TS segments of the simple rendition (the
    // other TS renditions serve the same media) or the init section and fMP4 segments,
    // each fetched on its own.
    static std::string expectedStream(bool fmp4) {
        const std::string key = fmp4 ? "hls-fmp4" : "hls-ts";
        HttpClient client;
        // For fMP4 the init section is fetched once and placed ahead of all segments.
        std::string stream = fmp4 ? client.get(folder(key) + "init.mp4") : "";
        for (const auto& name : AddressLines(client.get(mediaUrl(key)))) {
            stream += client.get(folder(key) + name);
        }
        return stream;
    }

    ProgressSeen download(const std::string& url, HlsOptions options = QuickOptions()) {
        ProgressSeen run;
        // ASSERT_NE cannot be used in a function that returns a value, so a failed open is only
        // recorded here.
        std::FILE* out = std::fopen(output_.string().c_str(), "wb");
        EXPECT_NE(out, nullptr);
        try {
            DownloadHlsStream(url, out, {}, options, [&](const HlsHeld& held, int done, int total) {
                const std::int64_t bytes = held.bytes;
                // Each call is compared with the values of the previous one before they are
                // overwritten.
                run.ordered = run.ordered && bytes >= run.lastBytes && done >= run.lastDone;
                run.lastBytes = bytes;
                run.lastDone = done;
                run.total = total;
                ++run.calls;
            });
        } catch (...) {
            std::fclose(out);
            throw;
        }
        std::fclose(out);
        return run;
    }

    // Expects the download of `url` to fail with an HlsError that says `text`; returns its
    // whole message.
    std::string expectFailure(const std::string& url, std::string_view text,
                              std::source_location where = std::source_location::current()) {
        // ExpectThrow hands back the caught error only when it matched, otherwise nothing, which
        // gives an empty message.
        const auto error = test::ExpectThrow<HlsError>([&] { download(url); }, text, where);
        return error ? error->what() : "";
    }

    TempDir temp_;
    std::filesystem::path output_ = temp_ / "stream.ts";
};

TEST_F(HlsDownloadTest, WritesEveryKindOfStreamWholeAndInOrder) {
    struct Case {
        const char* key;
        bool master; // start from the master playlist, as the grabber's first variant may be
        bool fmp4;
    };
    const Case cases[] = {
        {"hls-ts", true, false},      {"hls-ts-abs", false, false},
        {"hls-fmp4", false, true},    {"hls-byterange", false, false},
        {"hls-aes-iv", false, false}, {"hls-aes-seq", false, false},
        {"hls-flaky", false, false},
    };
    // Both reference streams are fetched once and shared by every case.
    const std::string ts = expectedStream(false);
    const std::string fmp4 = expectedStream(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const ProgressSeen run = download(mediaUrl(c.key));
        const std::string written = ReadFile(output_);
        // Comparing inside EXPECT_TRUE keeps the whole stream out of a failure message and prints
        // only its size.
        EXPECT_TRUE(written == (c.fmp4 ? fmp4 : ts)) << written.size() << " bytes written";
        EXPECT_EQ(run.lastBytes, std::int64_t(written.size()));
        // All segments counted as done, with a total above one, shows that a stream of several
        // segments finished.
        EXPECT_EQ(run.lastDone, run.total);
        EXPECT_GT(run.total, 1);
        EXPECT_TRUE(run.ordered);
        EXPECT_EQ(ProbeErrors(output_), "");
    }
}

TEST_F(HlsDownloadTest, OneSegmentAtATimeGivesTheSameStream) {
    HlsOptions options = QuickOptions();
    // A single worker must produce the same bytes as the default concurrency, so the output order
    // cannot depend on how many segments are fetched at once.
    options.concurrency = 1;
    download(mediaUrl("hls-aes-seq"), options);
    EXPECT_TRUE(ReadFile(output_) == expectedStream(false));
}

TEST_F(HlsDownloadTest, RefusesWhatItCannotDownloadWhole) {
    expectFailure(mediaUrl("hls-live"), "live");
    // A refused stream leaves the output file empty.
    EXPECT_EQ(ReadFile(output_), "");
    // Its variant playlist answers a master playlist: the first variant of that is followed
    // once, and answers a master playlist again.
    expectFailure(mediaUrl("hls-master-as-media"), "media-inner.m3u8 is a master playlist");
    EXPECT_EQ(ReadFile(output_), "");
    // A missing video fails while its playlist is being fetched, before any segment.
    expectFailure(site->httpBase() + "/hls/no-such-video/media-480.m3u8", "playlist");
}

TEST_F(HlsDownloadTest, ASegmentThatKeepsFailingFailsTheDownload) {
    const std::string message = expectFailure(mediaUrl("hls-broken"), "segment 2");
    // The message must name the HTTP status and the number of attempts made before giving up.
    EXPECT_NE(message.find("500"), std::string::npos) << message;
    EXPECT_NE(message.find("(gave up after 5 attempts)"), std::string::npos) << message;
}

TEST(HlsDownloadStop, AStopEndsTheDownloadWithinASecondOrTwo) {
    // Every response is delayed by 400 ms, so the download is still running when the stop is
    // requested.
    DemoSite slow(DemoSite::Options{.delayMs = 400});
    TempDir temp;
    std::FILE* out = std::fopen((temp / "stream.ts").string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::stop_source stop;
    HlsOptions options;
    options.stop = stop.get_token();
    std::atomic<int> segments{0};
    std::chrono::steady_clock::time_point stoppedAt;
    bool aborted = false;
    std::jthread runner([&] {
        try {
            DownloadHlsStream(slow.httpBase() + "/hls/hls-long/media-480.m3u8", out, {}, options,
                              [&](const HlsHeld&, int done, int) { segments = done; });
        } catch (const HttpError& error) {
            aborted = error.aborted();
        }
    });
    // Waits at most 200 × 50 ms, ten seconds, for the first finished segment before stopping.
    for (int waited = 0; segments == 0 && waited < 200; ++waited) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GT(segments, 0);
    stoppedAt = std::chrono::steady_clock::now();
    stop.request_stop();
    runner.join();
    // Only the time from the stop request to the join is measured, not the whole download.
    const auto took = std::chrono::steady_clock::now() - stoppedAt;
    std::fclose(out);
    EXPECT_TRUE(aborted);
    // Fewer than 100 segments done shows that the stop cut the stream short.
    EXPECT_LT(segments, 100);
    EXPECT_LT(took, 2s);
}

TEST(HlsDownloadHttps, FetchesOverHttpsWithTheGivenAuthority) {
    DemoSite site(DemoSite::Options{.https = true});
    TempDir temp;
    std::FILE* out = std::fopen((temp / "stream.ts").string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    HttpClientSettings client;
    client.caFile = site.caFile().string();
    client.userAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
    // Empty options and no progress callback: the defaults, with the site's CA file and the given
    // user agent, must carry the download over HTTPS.
    EXPECT_NO_THROW(DownloadHlsStream(site.httpsBase() + "/hls/hls-aes-iv/media-480.m3u8", out,
                                      client, {}, nullptr));
    std::fclose(out);
    EXPECT_GT(std::filesystem::file_size(temp / "stream.ts"), 1000u);
    // The encrypted stream must arrive decrypted and decode cleanly.
    EXPECT_EQ(ProbeErrors(temp / "stream.ts"), "");
}

} // namespace
} // namespace vidmora
