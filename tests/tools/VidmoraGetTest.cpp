// vidmora-get as a user runs it: a real process against the demo site, real files, the
// real converter.
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/Files.h"
#include "support/HostileSite.h"
#include "support/MediaTools.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"
#include "support/Tinyproxy.h"
#include "text/FmtFileSize.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vidmora {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ReadFile;

// The last non-empty line of a text.
std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// One run of vidmora-get with its output captured in files of `folder`.
class GetProcess {
public:
    // `errorTo` replaces the file that takes stderr (a terminal, for instance).
    // `program` replaces the vidmora-get of the build (a copy with another converter).
    // `inputFrom` becomes its standard input (default: the test's).
    GetProcess(const fs::path& folder, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const fs::path& errorTo = {},
               const fs::path& program = {}, const fs::path& inputFrom = {})
        : out_(folder / "stdout.txt"), err_(errorTo.empty() ? folder / "stderr.txt" : errorTo) {
        std::vector<std::string> argv{
            program.empty() ? std::string(VIDMORA_BIN_DIR) + "/vidmora-get" : program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& argument : argv) {
            args.push_back(argument.data());
        }
        args.push_back(nullptr);
        std::vector<std::string> env = environment;
        if (env.empty()) {
            for (char** entry = environ; *entry != nullptr; ++entry) {
                env.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (auto& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!inputFrom.empty()) {
            posix_spawn_file_actions_addopen(&actions, 0, inputFrom.c_str(), O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(),
                                         errorTo.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR,
                                         0644);
        const int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            throw std::runtime_error("cannot start vidmora-get");
        }
    }
    ~GetProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void signal(int number) { kill(pid_, number); }

    // The exit code, or -1 when the run did not end within `limit`.
    int wait(std::chrono::seconds limit = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        pid_ = -1;
        peakMemoryKiB_ = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string out() const { return ReadFile(out_); }
    std::string err() const { return ReadFile(err_); }
    // The most memory the run held at once, known once wait() has returned.
    long peakMemoryKiB() const { return peakMemoryKiB_; }

private:
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
    long peakMemoryKiB_ = 0;
};

class VidmoraGetTest : public test::DemoSiteSuite<VidmoraGetTest> {
public:
    static test::DemoSite::Options SiteOptions() { return {.extraArgs = {"--stall-ms", "20000"}}; }

protected:
    test::TempDir logs;
    test::TempDir saveTo;
};

TEST_F(VidmoraGetTest, WrongUsageExitsWithTwoAndTheUsage) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"--format", "11", "x"},
                                               {"--save-to"},
                                               {"--bogus", "x"},
                                               {"a", "b"},
                                               {"--stall-timeout", "0", "x"},
                                               {"--stall-timeout", "3601", "x"},
                                               {"--stall-timeout", "1.5", "x"},
                                               {"--connections", "0", "x"},
                                               {"--connections", "17", "x"}}) {
        GetProcess get(logs.path(), arguments);
        EXPECT_EQ(get.wait(), 2);
        EXPECT_NE(get.err().find("Usage: vidmora-get"), std::string::npos) << get.err();
        EXPECT_EQ(get.out(), "");
    }
}

// The --format help is made from the table of output formats; it says what each index
// does and stays within 80 columns.
TEST_F(VidmoraGetTest, HelpSaysWhatEachFormatMakes) {
    GetProcess get(logs.path(), {"--help"});
    ASSERT_EQ(get.wait(), 0) << get.err();
    const std::string help = get.out();
    EXPECT_NE(
        help.find("  --format INDEX  output format, the Save As index: 0 FLV (not converted),\n"
                  "                  1 AVI, 2 MPEG, 3 WMV, 4 MP4-iPod, 5 MOV, 6 MP4-PSP, 7 3GP,\n"
                  "                  8 3G2, 9 MP3, 10 WAV (converted)\n"
                  "  --hq "),
        std::string::npos)
        << help;
    for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the help ends with a line break";
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
}

TEST_F(VidmoraGetTest, RefusedLinksPrintTheIntakeMessages) {
    struct Case {
        std::string link;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"http://www.youtube.com/watch?v=abc", {"No video to download or link already in list"}},
        {"http://www.vidmora.com/watch?x=1",
         {"Invalid link. Example: ", "No video to download or link already in list"}},
        {"not a link at all", {"No video to download or link already in list"}},
    };
    for (const Case& c : cases) {
        GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), c.link});
        EXPECT_EQ(get.wait(), 1) << c.link;
        std::size_t from = 0;
        for (const auto& message : c.messages) {
            from = get.err().find(message, from);
            EXPECT_NE(from, std::string::npos) << c.link << ": " << get.err();
        }
        EXPECT_EQ(get.out(), "");
    }
}

// The whole road: intake, page grab, download, finishing; JSON and HLS pages, the
// unconverted format (named for its container) and some through the real converter.
TEST_F(VidmoraGetTest, PagesBecomeFilesInTheChosenFormat) {
    struct Case {
        std::string key;
        std::string format;
        std::string file;
        std::string container; // ffprobe's format name, the brand for an ISO media file
    };
    const std::vector<Case> cases = {
        {"json-basic", "0", "Sunset Drive.mp4", "isom"},
        {"json-basic", "1", "Sunset Drive.avi", "avi"},
        {"json-basic", "9", "Sunset Drive.mp3", "mp3"},
        {"hls-ts", "0", "Canal Walk.ts", "mpegts"},
        {"hls-ts", "1", "Canal Walk.avi", "avi"},
        {"hls-ts", "7", "Canal Walk.3gp", "3gp4"},
    };
    HttpClient client;
    const std::string served = client.get(site->httpBase() + "/media/json-basic/480.mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " format " + c.format);
        test::TempDir folder;
        GetProcess get(logs.path(), {"--save-to", folder.path().string(), "--format", c.format,
                                     site->pageUrl(c.key)});
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_EQ(LastLine(get.out()), (folder / c.file).string());
        const std::string data = ReadFile(folder / c.file);
        ASSERT_GT(data.size(), 1000u);
        const test::MediaInfo info = test::ProbeMedia(folder / c.file);
        EXPECT_EQ(info.brand.empty() ? info.formatName : info.brand, c.container);
        if (c.format == "0" && c.key == "json-basic") {
            EXPECT_TRUE(data == served) << "the stream's bytes, unchanged";
        }
    }
}

// Links that no service claims: direct files, a playlist and ordinary pages become files
// as a primary-site page does, named for their title; what has no readable video is
// refused with its reason on the line under the refusal.
TEST_F(VidmoraGetTest, DirectLinksAndOrdinaryPages) {
    struct Case {
        std::string path;
        std::string file;   // empty: refused
        std::string reason; // of a refusal
        std::string format = "0";
    };
    const std::vector<Case> cases = {
        {"/other/clip.mp4", "clip.mp4", ""},
        {"/other/download?id=harbour", "Harbour Lights.mp4", ""},
        {"/other/hls/master.m3u8", "master.ts", ""},
        {"/other/html5.html", "Harbour at Dusk.mp4", ""},
        {"/other/og.html", "Lighthouse & Waves.mp4", ""},
        {"/other/og.html", "Lighthouse & Waves.avi", "", "1"},
        {"/other/jsonld.html", "Morning Market.ts", ""},
        {"/other/relative/page.html", "Relative Road.mp4", ""},
        {"/other/base.html", "Based Elsewhere.mp4", ""},
        {"/other/stream.mpd", "", "DASH manifests are not read"},
        {"/other/nothing.html", "", "no video found on this page"},
        {"/other/scripted.html", "", "this page needs its scripts to show its video"},
        {"/other/dead-link.html", "", "the page's video cannot be fetched: HTTP/1.1 404"},
    };
    HttpClient client;
    const std::string clip = client.get(site->httpBase() + "/other/clip.mp4");
    std::string stream; // the HLS stream, the same whichever page leads to it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " format " + c.format);
        test::TempDir folder;
        GetProcess get(logs.path(), {"--save-to", folder.path().string(), "--format", c.format,
                                     site->httpBase() + c.path});
        if (c.file.empty()) {
            EXPECT_EQ(get.wait(), 1);
            EXPECT_TRUE(get.err().starts_with(
                "Error: No video to download or link already in list\n" + c.reason))
                << get.err();
            EXPECT_EQ(get.out(), "");
            EXPECT_TRUE(fs::is_empty(folder.path()));
            continue;
        }
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_EQ(LastLine(get.out()), (folder / c.file).string());
        const std::string data = ReadFile(folder / c.file);
        if (c.file.ends_with(".mp4")) {
            EXPECT_TRUE(data == clip) << "the file's bytes, unchanged";
        } else if (c.file.ends_with(".ts")) {
            EXPECT_EQ(test::ProbeMedia(folder / c.file).formatName, "mpegts");
            EXPECT_TRUE(stream.empty() || data == stream);
            stream = data;
        } else {
            EXPECT_EQ(test::ProbeMedia(folder / c.file).formatName, "avi");
        }
    }
}

TEST_F(VidmoraGetTest, HighQualityStreamOnRequest) {
    GetProcess get(logs.path(),
                   {"--save-to", saveTo.path().string(), "--hq", site->pageUrl("json-only-hq")});
    ASSERT_EQ(get.wait(), 0) << get.err();
    EXPECT_EQ(LastLine(get.out()), (saveTo / "Only Large.mp4").string());
    HttpClient client;
    EXPECT_EQ(fs::file_size(saveTo / "Only Large.mp4"),
              client.get(site->httpBase() + "/media/json-only-hq/1080.mp4").size());
}

TEST_F(VidmoraGetTest, AFailedGrabPrintsTheGrabberMessage) {
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), site->pageUrl("no-title")});
    EXPECT_EQ(get.wait(), 1);
    EXPECT_NE(get.err().find("Server Error. Too many video views from your IP"), std::string::npos)
        << get.err();
    EXPECT_EQ(get.out(), "");
    EXPECT_TRUE(fs::is_empty(saveTo.path()));
}

TEST_F(VidmoraGetTest, AGrabWithAFailedRequestGoesNoFurther) {
    // The page offers only a 1080 file: the standard stream has no address ("Error2").
    // Without --hq nothing is left to take: no folder, no download.
    const fs::path folder = saveTo / "new";
    GetProcess get(logs.path(), {"--save-to", folder.string(), site->pageUrl("json-only-hq")});
    EXPECT_EQ(get.wait(), 1);
    EXPECT_EQ(get.err(), "Error: No address to request\nError2\n");
    EXPECT_EQ(get.out(), "");
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(VidmoraGetTest, DirectStreamEndsWithThePathOfTheFile) {
    const std::string url = site->httpBase() + "/big.bin?bytes=3000000";
    GetProcess get(logs.path(),
                   {"--save-to", saveTo.path().string(), "--stream-url", url, "Pattern"});
    ASSERT_EQ(get.wait(), 0) << get.err();
    const fs::path file = saveTo / "Pattern.flv";
    EXPECT_EQ(LastLine(get.out()), file.string());
    const std::string data = ReadFile(file);
    ASSERT_EQ(data.size(), 3000000u);
    bool pattern = true;
    for (std::size_t i = 0; i < data.size() && pattern; ++i) {
        pattern = static_cast<unsigned char>(data[i]) == i % 251;
    }
    EXPECT_TRUE(pattern);
    // Not a terminal: plain progress lines, no bar redrawn with carriage returns; the whole
    // transfer is told with its time.
    EXPECT_EQ(get.err().find('\r'), std::string::npos);
    EXPECT_NE(get.err().find("Downloaded " + FmtFileSize(3000000) + " in "), std::string::npos)
        << get.err();
}

TEST_F(VidmoraGetTest, AFailedDownloadExitsNonZeroWithItsReason) {
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--first-retry-pause-ms",
                                 "20", site->pageUrl("stream-truncated")});
    EXPECT_EQ(get.wait(), 1);
    EXPECT_NE(get.err().find("vidmora-get: "), std::string::npos) << get.err();
    // One line for each attempt made again, and the last failure says how many there were.
    EXPECT_NE(get.err().find("Attempt 5 failed"), std::string::npos) << get.err();
    EXPECT_NE(get.err().find("(gave up after 6 attempts)"), std::string::npos) << get.err();
    EXPECT_EQ(get.out(), "");
}

// HLS segments go through the same retries as a direct stream: a segment that fails twice is
// fetched again and the stream ends whole; byte ranges answered with other bytes are never
// written, and the run gives up with the reason after its attempts.
TEST_F(VidmoraGetTest, HlsSegmentsAreRetriedAndWrongRangesRefused) {
    {
        GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--first-retry-pause-ms",
                                     "20", site->pageUrl("hls-flaky")});
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_NE(get.err().find("Attempt 2 failed: segment 1"), std::string::npos) << get.err();
        const fs::path file = saveTo / "Second Try.ts";
        EXPECT_EQ(LastLine(get.out()), file.string());
        EXPECT_EQ(test::ProbeMedia(file).formatName, "mpegts");
    }
    {
        GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--first-retry-pause-ms",
                                     "20", site->pageUrl("hls-wrong-range")});
        EXPECT_EQ(get.wait(), 1);
        EXPECT_NE(get.err().find("Attempt 4 failed"), std::string::npos) << get.err();
        EXPECT_NE(get.err().find("holds other bytes (gave up after 5 attempts)"), std::string::npos)
            << get.err();
        EXPECT_EQ(get.out(), "");
        EXPECT_FALSE(fs::exists(saveTo / "Crooked Ranges.ts"));
    }
}

// Answers that lie about the bytes: those that can still give the file end with its exact
// bytes, the others fail with their reason within their attempts, never running on.
TEST_F(VidmoraGetTest, LyingAnswersEndWithTheExactBytesOrTheReason) {
    struct Case {
        std::string name;
        std::string query;
        std::string reason; // empty: ends done
    };
    constexpr std::size_t kSize = 4'000'000;
    const std::vector<Case> cases = {
        {"a short body without a length", "short-body=1500000&no-length=1&break-first=1", ""},
        {"an empty body", "empty-body=1&break-first=1", ""},
        {"ranges capped, the first answer broken",
         "cap-range=1000000&break-after=500000&break-first=1", ""},
        {"a range without a full size", "star-total=1&break-after=500000&break-first=1", ""},
        {"compressed, unasked", "gzip=1", "encoded as \"gzip\" (Content-Encoding)"},
        {"always empty", "empty-body=1", "(gave up after 5 attempts)"},
        {"wrong ranges, a break every 1 MB", "wrong-range=1&break-after=1000000",
         "does not continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string url = site->httpBase() + "/fault/get-" + std::to_string(&c - &cases[0]) +
                                "?bytes=" + std::to_string(kSize) + "&" + c.query;
        GetProcess get(logs.path(), {"--save-to", folder.path().string(), "--first-retry-pause-ms",
                                     "20", "--stream-url", url, "Lying"});
        const int exit = get.wait();
        if (c.reason.empty()) {
            ASSERT_EQ(exit, 0) << get.err();
            const std::string data = ReadFile(folder / "Lying.flv");
            ASSERT_EQ(data.size(), kSize);
            bool pattern = true;
            for (std::size_t i = 0; i < data.size() && pattern; ++i) {
                pattern = static_cast<unsigned char>(data[i]) == i % 251;
            }
            EXPECT_TRUE(pattern);
        } else {
            EXPECT_EQ(exit, 1);
            EXPECT_NE(LastLine(get.err()).find(c.reason), std::string::npos) << get.err();
            EXPECT_FALSE(fs::exists(folder / "Lying.flv"));
        }
    }
}

// What a server says in its status line reaches stderr without its control codes and cut
// to a readable length, in the lines of the attempts made again as in the last one.
TEST_F(VidmoraGetTest, RetryReasonsShowNoControlCodes) {
    std::atomic<int> connections{0};
    test::RawHttpServer server([&](int socket, const std::atomic<bool>&) {
        if (connections++ == 0) { // the HEAD that measures the stream
            test::RawHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
            return;
        }
        test::RawHttpServer::sendAll(socket, "HTTP/1.1 503 Busy\x1b]0;owned\x07\x1b[2J" +
                                                 std::string(5000, 'x') +
                                                 "\r\nContent-Length: 0\r\n\r\n");
    });
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--first-retry-pause-ms",
                                 "20", "--stream-url", server.url("/v.flv"), "Busy"});
    EXPECT_EQ(get.wait(), 1);
    const std::string err = get.err();
    EXPECT_NE(err.find("Attempt 4 failed: HTTP/1.1 503 Busy?]0;owned??[2Jxxx"), std::string::npos)
        << err;
    EXPECT_NE(err.find("(gave up after 5 attempts)"), std::string::npos) << err;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < err.size(); ++i) {
        const auto c = static_cast<unsigned char>(err[i]);
        if (c == '\n') {
            EXPECT_LE(i - lineStart, 2200u) << "a line longer than a cut reason";
            lineStart = i + 1;
        } else {
            ASSERT_FALSE(c < 32 || c == 127) << "control code " << int(c) << " at " << i;
        }
    }
}

// A server that stops sending ends the download with a failure once the stall limit has
// passed, not with a progress bar that stands still for ever.
TEST_F(VidmoraGetTest, AStallEndsWithTheTimeout) {
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--stall-timeout", "1",
                                 "--first-retry-pause-ms", "20", site->pageUrl("stream-stall")});
    EXPECT_EQ(get.wait(60s), 1);
    EXPECT_NE(get.err().find("no data received for 1 s"), std::string::npos) << get.err();
    EXPECT_EQ(get.out(), "");
}

// A conversion that cannot be made: the download is kept and its path printed, the reason
// goes to stderr, and the exit status (3) tells it from a done run and a failed download.
TEST_F(VidmoraGetTest, AFailedConversionKeepsTheDownloadAndExitsWithThree) {
    struct Case {
        std::string what;
        std::string converter; // the script beside vidmora-get; empty: none there
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"converter missing", "", "zentrac was not found. Conversion aborted."},
        {"converter failing", "#!/bin/sh\necho \"[error] Unknown encoder 'libxyz'\" >&2\nexit 1\n",
         "zentrac ended with exit code 1: Unknown encoder 'libxyz'. Conversion aborted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir bin;
        test::TempDir folder;
        fs::copy_file(fs::path(VIDMORA_BIN_DIR) / "vidmora-get", bin / "vidmora-get");
        if (!c.converter.empty()) {
            test::WriteFile(bin / "zentrac", c.converter);
            fs::permissions(bin / "zentrac", fs::perms::owner_all);
        }
        GetProcess get(
            logs.path(),
            {"--save-to", folder.path().string(), "--format", "4", site->pageUrl("json-basic")}, {},
            {}, bin / "vidmora-get");
        EXPECT_EQ(get.wait(), 3) << get.err();
        EXPECT_NE(get.err().find(c.reason), std::string::npos) << get.err();
        EXPECT_EQ(LastLine(get.out()), (folder / "Sunset Drive.flv").string());
        EXPECT_EQ(test::FilesIn(folder.path()), std::vector<std::string>{"Sunset Drive.flv"});
    }
}

// True once process `pid` has ended (a zombie that nobody reaps has ended too).
bool ProcessGone(pid_t pid) {
    if (kill(pid, 0) != 0) {
        return true;
    }
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// A killed vidmora-get leaves no converter running on, nor one ended by Ctrl-C.
TEST_F(VidmoraGetTest, TheConverterEndsWithTheProgram) {
    for (const int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signal);
        test::TempDir bin;
        test::TempDir folder;
        fs::copy_file(fs::path(VIDMORA_BIN_DIR) / "vidmora-get", bin / "vidmora-get");
        const fs::path pidFile = bin / "converter.pid";
        test::WriteFile(bin / "zentrac",
                        "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec /bin/sleep 60\n");
        fs::permissions(bin / "zentrac", fs::perms::owner_all);
        GetProcess get(
            logs.path(),
            {"--save-to", folder.path().string(), "--format", "1", site->pageUrl("json-basic")}, {},
            {}, bin / "vidmora-get");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string pid;
        while ((pid = ReadFile(pidFile)).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(pid.empty()) << get.err();
        const pid_t converter = static_cast<pid_t>(std::stol(pid));
        get.signal(signal);
        get.wait(10s);
        const auto gone = std::chrono::steady_clock::now() + 10s;
        while (!ProcessGone(converter) && std::chrono::steady_clock::now() < gone) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(ProcessGone(converter));
        kill(converter, SIGKILL); // whatever happened, nothing is left behind
    }
}

TEST_F(VidmoraGetTest, InterruptStopsCleanlyDuringAStall) {
    GetProcess get(logs.path(),
                   {"--save-to", saveTo.path().string(), site->pageUrl("stream-stall")});
    // Wait until the transfer runs (its temporary file exists), then press Ctrl-C.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (fs::is_empty(saveTo.path()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    const auto interrupted = std::chrono::steady_clock::now();
    get.signal(SIGINT);
    EXPECT_EQ(get.wait(10s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 3s);
    EXPECT_NE(get.err().find("Stopped"), std::string::npos) << get.err();
    EXPECT_EQ(get.out(), "");
}

TEST_F(VidmoraGetTest, OnATerminalTheBarIsRedrawnInPlace) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const fs::path screen = ptsname(terminal);
    {
        GetProcess get(logs.path(),
                       {"--save-to", saveTo.path().string(), site->pageUrl("stream-stall")}, {},
                       screen);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (fs::is_empty(saveTo.path()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(1500ms);
        get.signal(SIGINT);
        EXPECT_EQ(get.wait(10s), 130);
    }
    std::string shown;
    char buffer[4096];
    pollfd ready{terminal, POLLIN, 0};
    while (poll(&ready, 1, 200) > 0) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find("] 25%"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of "), std::string::npos) << shown;
    EXPECT_NE(shown.find("/s"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Stopped"), std::string::npos) << shown;
}

TEST_F(VidmoraGetTest, SavesIntoTheDocumentsFolderByDefault) {
    const std::string url = site->httpBase() + "/big.bin?bytes=100000";
    const std::string home = saveTo.path().string();
    {
        GetProcess get(logs.path(), {"--stream-url", url, "Home"},
                       {"HOME=" + home, "PATH=/usr/bin:/bin"});
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_EQ(LastLine(get.out()), (saveTo / "Documents" / "Home.flv").string());
        EXPECT_EQ(fs::file_size(saveTo / "Documents" / "Home.flv"), 100000u);
    }
    // The folder named in the user's XDG directories wins.
    fs::create_directories(saveTo / "config");
    std::ofstream(saveTo / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    GetProcess get(
        logs.path(), {"--stream-url", url, "Xdg"},
        {"HOME=" + home, "XDG_CONFIG_HOME=" + (saveTo / "config").string(), "PATH=/usr/bin:/bin"});
    ASSERT_EQ(get.wait(), 0) << get.err();
    EXPECT_EQ(LastLine(get.out()), (saveTo / "Papers" / "Xdg.flv").string());
}

bool HasControlCode(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127;
    });
}

// Values that would make no sense are refused before anything is fetched, each with what
// the option takes.
TEST_F(VidmoraGetTest, BadOptionValuesAreRefusedWithWhatTheyTake) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string rate = "--limit-rate takes bytes per second from 1K to 16384M";
    const std::vector<Case> cases = {
        {{"--limit-rate", "0", "x"}, rate},
        {{"--limit-rate", "-5K", "x"}, rate},
        {{"--limit-rate", "1000", "x"}, rate},
        {{"--limit-rate", "16385M", "x"}, rate},
        {{"--limit-rate", "99999999999999999999", "x"}, rate},
        {{"--limit-rate", "1.5M", "x"}, rate},
        {{"--limit-rate", "2G", "x"}, rate},
        {{"--jobs", "0", "-a", "links.txt"}, "--jobs takes a number from 1 to 16"},
        {{"--jobs", "17", "-a", "links.txt"}, "--jobs takes a number from 1 to 16"},
        {{"--proxy", "ftp://bob:hunter2@proxy.example", "x"},
         "--proxy: the proxy address has the scheme \"ftp\""},
        {{"--proxy", "http://bob:hunter2@:3128", "x"}, "--proxy: the proxy address does not parse"},
        {{"-a"}, "-a needs a value"},
    };
    for (const Case& c : cases) {
        GetProcess get(logs.path(), c.arguments);
        EXPECT_EQ(get.wait(), 2);
        EXPECT_NE(get.err().find("vidmora-get: " + c.message), std::string::npos) << get.err();
        EXPECT_EQ(get.err().find("hunter2"), std::string::npos) << get.err();
        EXPECT_EQ(get.out(), "");
    }
}

// A batch file's links, each run to its end whatever became of the others; the summary
// counts them and the exit status is the worst outcome.
TEST_F(VidmoraGetTest, ABatchFileEndsWithItsSummaryAndTheWorstExitStatus) {
    struct Case {
        std::string what;
        std::vector<std::string> lines;
        std::vector<std::string> options;
        bool withoutConverter;
        std::string summary;
        int status;
        std::vector<std::string> skipped;
    };
    const std::string good = site->pageUrl("json-basic");
    const std::string other = site->pageUrl("hls-ts");
    const std::string failing = site->pageUrl("no-title");
    const std::vector<Case> cases = {
        {"all done, two at once",
         {"# my list", "", good, "   ", other},
         {"--jobs", "2"},
         false,
         "2 done, 0 failed, 0 not converted",
         0,
         {}},
        {"one failed", {failing, good}, {}, false, "1 done, 1 failed, 0 not converted", 1, {}},
        {"one not converted",
         {good},
         {"--format", "4"},
         true,
         "0 done, 0 failed, 1 not converted",
         3,
         {}},
        {"failed beats not converted",
         {good, failing},
         {"--format", "4"},
         true,
         "0 done, 1 failed, 1 not converted",
         1,
         {}},
        {"bad lines skipped",
         {std::string(9000, 'x'), "http://a\x01\x02", good, good + "\r", "#" + failing},
         {},
         false,
         "1 done, 0 failed, 0 not converted",
         0,
         {"line 1 is longer than 8 KiB, skipped", "line 2 is not text, skipped",
          "line 4 repeats the link of line 3, skipped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        test::TempDir bin;
        std::string text;
        for (const std::string& line : c.lines) {
            text += line + "\n";
        }
        test::WriteFile(bin / "links.txt", text);
        fs::path program;
        if (c.withoutConverter) {
            fs::copy_file(fs::path(VIDMORA_BIN_DIR) / "vidmora-get", bin / "vidmora-get");
            program = bin / "vidmora-get";
        }
        std::vector<std::string> arguments{"--save-to", folder.path().string(), "-a",
                                           (bin / "links.txt").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        GetProcess get(logs.path(), arguments, {}, {}, program);
        EXPECT_EQ(get.wait(), c.status) << get.err();
        EXPECT_EQ(LastLine(get.err()), c.summary) << get.err();
        for (const std::string& skipped : c.skipped) {
            EXPECT_NE(get.err().find("links.txt: " + skipped), std::string::npos) << get.err();
        }
        EXPECT_FALSE(HasControlCode(get.err())) << get.err();
    }
}

// "-" reads the links from standard input; a batch with no links is an error, not a
// silent success.
TEST_F(VidmoraGetTest, ABatchFromStandardInput) {
    test::WriteFile(logs / "links.txt", site->pageUrl("json-basic") + "\n");
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "-a", "-"}, {}, {}, {},
                   logs / "links.txt");
    EXPECT_EQ(get.wait(), 0) << get.err();
    EXPECT_EQ(LastLine(get.out()), (saveTo / "Sunset Drive.mp4").string());
    EXPECT_EQ(LastLine(get.err()), "1 done, 0 failed, 0 not converted");

    test::WriteFile(logs / "empty.txt", "# nothing yet\n\n");
    GetProcess empty(logs.path(), {"-a", (logs / "empty.txt").string()});
    EXPECT_EQ(empty.wait(), 1);
    EXPECT_NE(empty.err().find("no links in "), std::string::npos) << empty.err();
}

// The environment of the test run, with `extra` set on top.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return e.starts_with(name + "=");
        });
        if (!replaced) {
            environment.push_back(variable);
        }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

// --proxy with a login, and without it the environment's http_proxy; an environment proxy
// that does not parse is refused before any request.
TEST_F(VidmoraGetTest, DownloadsThroughTheProxyOfTheOptionOrOfTheEnvironment) {
    if (!test::Tinyproxy::Installed()) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    test::TempDir proxyFolder;
    test::Tinyproxy proxy(proxyFolder.path(), "alice s3cr3t-pass");
    const std::string url = site->httpBase() + "/big.bin?bytes=100000";
    const std::string proxyUrl = "http://alice:s3cr3t-pass@127.0.0.1:" + proxy.port();
    {
        GetProcess get(logs.path(),
                       {"--save-to", saveTo.path().string(), "--proxy", proxyUrl, "--stream-url",
                        url, "Proxied"},
                       EnvironmentWith({"no_proxy=127.0.0.1", "http_proxy="}));
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_EQ(fs::file_size(saveTo / "Proxied.flv"), 100000u);
    }
    const auto requests = [&proxy] {
        std::size_t count = 0;
        const std::string log = proxy.log();
        for (auto at = log.find("big.bin"); at != std::string::npos;
             at = log.find("big.bin", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t throughOption = requests();
    EXPECT_GE(throughOption, 2u) << "the HEAD and the GET: " << proxy.log();
    {
        GetProcess get(logs.path(),
                       {"--save-to", saveTo.path().string(), "--stream-url", url, "FromEnv"},
                       EnvironmentWith({"no_proxy=", "http_proxy=" + proxyUrl}));
        ASSERT_EQ(get.wait(), 0) << get.err();
        EXPECT_EQ(fs::file_size(saveTo / "FromEnv.flv"), 100000u);
    }
    EXPECT_GT(requests(), throughOption) << proxy.log();

    GetProcess refused(logs.path(),
                       {"--save-to", saveTo.path().string(), "--stream-url", url, "Refused"},
                       EnvironmentWith({"https_proxy=socks9://bob:hunter2@proxy.example"}));
    EXPECT_EQ(refused.wait(), 1);
    EXPECT_NE(refused.err().find("the environment variable https_proxy: the proxy address has "
                                 "the scheme \"socks9\""),
              std::string::npos)
        << refused.err();
    EXPECT_EQ(refused.err().find("hunter2"), std::string::npos) << refused.err();
    EXPECT_FALSE(fs::exists(saveTo / "Refused.flv"));
}

// A limit for the run slows it: 3 MiB at 1 MiB/s cannot take much less than three seconds
// (only that lower bound is checked; loopback alone takes milliseconds).
TEST_F(VidmoraGetTest, ALimitRateSlowsTheRun) {
    const std::string url = site->httpBase() + "/big.bin?bytes=" + std::to_string(3 << 20);
    const auto began = std::chrono::steady_clock::now();
    GetProcess get(logs.path(), {"--save-to", saveTo.path().string(), "--limit-rate", "1M",
                                 "--stream-url", url, "Limited"});
    ASSERT_EQ(get.wait(), 0) << get.err();
    EXPECT_GE(std::chrono::steady_clock::now() - began, 2500ms);
    EXPECT_EQ(fs::file_size(saveTo / "Limited.flv"), 3u << 20);
}

// Batch files built to exhaust: each is read within its caps, says what it left out, and
// goes no further than the links it took.
TEST(VidmoraGetBatch, HostileBatchFilesAreReadWithinTheirCaps) {
    struct Case {
        std::string what;
        std::string content;
        std::vector<std::string> messages;
    };
    std::string manyLinks;
    for (int i = 0; i < 10005; ++i) {
        manyLinks += "not a link " + std::to_string(i) + "\n";
    }
    std::string longLines;
    for (int i = 0; i < 25; ++i) {
        longLines += std::string(9000, 'x') + "\n";
    }
    const std::vector<Case> cases = {
        {"more links than taken",
         manyLinks,
         {"only the first 10000 links are taken", "0 done, 10000 failed, 0 not converted"}},
        {"an endless binary line",
         std::string(17 * 1024 * 1024, '\0'),
         {"larger than 16 MiB; the rest was not read", "no links in "}},
        {"many skipped lines",
         longLines,
         {"line 20 is longer than 8 KiB, skipped", "and 5 more lines skipped", "no links in "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir logs;
        test::WriteFile(logs / "links.txt", c.content);
        GetProcess get(logs.path(), {"-a", (logs / "links.txt").string()});
        EXPECT_EQ(get.wait(), 1);
        const std::string err = get.err();
        std::size_t from = 0;
        for (const std::string& message : c.messages) {
            const std::size_t at = err.find(message, from);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << message;
            from = at == std::string::npos ? from : at;
        }
        EXPECT_EQ(err.find("line 21 "), std::string::npos);
        EXPECT_EQ(get.out(), "");
    }
}

// Answers built to exhaust memory or to write into the terminal: each run ends with a clear
// message and exit 1, holds a bounded amount of memory, and leaves no file behind, and no
// folder when the grab failed.
TEST(VidmoraGetHostile, HostileAnswersEndWithAClearErrorInBoundedMemory) {
    test::HostileSite site;
    test::RawHttpServer controlStatus([](int socket, const std::atomic<bool>&) {
        test::RawHttpServer::sendAll(
            socket, "HTTP/1.1 404 Not\x1b[2JFound\x07\r\nContent-Length: 0\r\n\r\n");
    });
    struct Case {
        std::string link;
        std::vector<std::string> messages; // in this order
        bool grabFails;
    };
    const std::string serverError = "Server Error. Too many video views from your IP";
    const Case cases[] = {
        {site.pageUrl("endless-page"),
         {"Error: the page is larger than 16 MiB\nError22", "Error3", serverError},
         true},
        {site.pageUrl("endless-media"),
         {"Error: the media response is larger than 2 MiB\nError3", serverError},
         true},
        {site.pageUrl("long-address"),
         {"Error: the media address of the page is longer than 8 KiB", serverError},
         true},
        {site.pageUrl("many-variants"),
         {"Error: the playlist lists more than 1000 stream variants", serverError},
         true},
        {controlStatus.url("/vidmora.com/view_video.php?viewkey=x"),
         {"Error: HTTP/1.1 404 Not?[2JFound?\nError22"},
         true},
        {site.pageUrl("endless-key"), {"endless.key is larger than 16 bytes"}, false},
        {site.pageUrl("endless-segment"), {"is larger than 32 MiB"}, false},
        {site.pageUrl("endless-playlist"), {"is larger than 8 MiB"}, false},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.link);
        test::TempDir root;
        test::TempDir logs;
        const fs::path saveTo = root / "save";
        GetProcess get(logs.path(), {"--save-to", saveTo.string(), hostile.link});
        EXPECT_EQ(get.wait(), 1);
        const std::string err = get.err();
        std::size_t from = 0;
        for (const std::string& message : hostile.messages) {
            const std::size_t at = err.find(message, from);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << message << "\n"
                                             << err;
            from = at == std::string::npos ? from : at + message.size();
        }
        EXPECT_FALSE(HasControlCode(err)) << err;
        EXPECT_EQ(get.out(), "");
        // A few tens of MiB above the tool's own, whatever the server sends (measured in
        // the plain build: a sanitizer's own memory would hide it).
#ifndef VIDMORA_SANITIZED
        EXPECT_LT(get.peakMemoryKiB(), 128 * 1024);
#endif
        if (hostile.grabFails) {
            EXPECT_TRUE(fs::is_empty(root.path())) << "a failed grab created the folder";
        } else {
            EXPECT_TRUE(fs::is_empty(saveTo));
        }
        EXPECT_TRUE(fs::is_empty(root.path()) ||
                    std::distance(fs::directory_iterator(root.path()), {}) == 1);
    }
}

TEST(VidmoraGetHostile, ControlCodesInATitleReachNeitherTheFileNameNorTheTerminal) {
    test::HostileSite site;
    test::TempDir root;
    test::TempDir logs;
    GetProcess get(logs.path(),
                   {"--save-to", (root / "save").string(), site.pageUrl("control-title")});
    ASSERT_EQ(get.wait(), 0) << get.err();
    // "\a\x1b../../x\b\x7f": the codes go, the slashes go, and the dots that would hide
    // the file go too.
    const fs::path file = root / "save" / "x.flv";
    EXPECT_EQ(get.out(), file.string() + "\n");
    EXPECT_EQ(fs::file_size(file), 1000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "save"), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), {}), 1);
}

// The names of the files in `folder`, sorted.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The body bytes the demo site has sent of its faulty file `name`.
std::uint64_t SentOf(const std::string& base, const std::string& name) {
    HttpClient client;
    const std::string ledger = client.get(base + "/fault-ledger/" + name);
    return std::stoull(ledger.substr(ledger.find("sent ") + 5));
}

// The faulty file's bytes: byte o is o % 251.
std::string FaultBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Starts a slow run of `title` and kills it once its part holds `held` bytes.
void KillPartWay(const fs::path& logs, const fs::path& saveTo, const std::string& url,
                 const std::string& title, std::uintmax_t held) {
    GetProcess get(logs, {"--save-to", saveTo.string(), "--stream-url", url, title});
    const fs::path part = saveTo / (title + ".part");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const auto size = [&] {
        std::error_code error;
        const std::uintmax_t bytes = fs::file_size(part, error);
        return error ? 0 : bytes;
    };
    while (size() < held && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    get.signal(SIGKILL);
    EXPECT_EQ(get.wait(10s), 128 + SIGKILL);
}

// A run killed part way leaves its part named after the video and a note beside it; run
// again with the same link it continues the part (the server sends little more than the
// file) and leaves one file; --no-continue starts afresh.
TEST_F(VidmoraGetTest, AKilledRunIsContinuedOrStartedAfresh) {
    constexpr std::size_t kSize = 3'000'000;
    for (const bool afresh : {false, true}) {
        const std::string title = afresh ? "Afresh" : "Continued";
        const std::string name = title + ".mp4";
        const std::string url = site->httpBase() + "/fault/" + name + "?bytes=3000000";
        KillPartWay(logs.path(), saveTo.path(), url + "&rate=500000", title, 1'000'000);
        EXPECT_TRUE(fs::exists(saveTo / (title + ".vidmora.json")));
        const std::uint64_t before = SentOf(site->httpBase(), name);

        std::vector<std::string> arguments{"--save-to", saveTo.path().string(), "--stream-url", url,
                                           title};
        if (afresh) {
            arguments.insert(arguments.begin(), "--no-continue");
        }
        GetProcess again(logs.path(), arguments);
        ASSERT_EQ(again.wait(), 0) << again.err();
        EXPECT_TRUE(ReadFile(saveTo / (title + ".flv")) == FaultBytes(kSize));
        const std::uint64_t sent = SentOf(site->httpBase(), name);
        if (afresh) {
            EXPECT_GE(sent - before, kSize);
        } else {
            EXPECT_LE(sent, kSize * 115 / 100);
        }
    }
    EXPECT_EQ(FileNames(saveTo.path()), (std::vector<std::string>{"Afresh.flv", "Continued.flv"}));
}

// Two runs on the same file at once: the second refuses and writes nothing.
TEST_F(VidmoraGetTest, ASecondRunOnTheSamePartRefuses) {
    const std::string url = site->httpBase() + "/fault/Twice.mp4?bytes=3000000&rate=200000";
    GetProcess first(logs.path(),
                     {"--save-to", saveTo.path().string(), "--stream-url", url, "Twice"});
    const fs::path part = saveTo / "Twice.part";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(part) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    test::TempDir secondLogs;
    GetProcess second(secondLogs.path(),
                      {"--save-to", saveTo.path().string(), "--stream-url", url, "Twice"});
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.err().find("another vidmora-get is downloading \"Twice\""), std::string::npos)
        << second.err();
    first.signal(SIGKILL);
    first.wait(10s);
    EXPECT_FALSE(fs::exists(saveTo / "Twice.2.part"));
}

} // namespace
} // namespace vidmora
