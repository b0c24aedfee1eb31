// vidmora-get as a user runs it: a real process against the demo site, real files, the
// real converter.
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"
#include "support/Files.h"
#include "support/HostileSite.h"
#include "support/MediaTools.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"
#include "text/FmtFileSize.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    GetProcess(const fs::path& folder, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const fs::path& errorTo = {},
               const fs::path& program = {})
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

} // namespace
} // namespace vidmora
