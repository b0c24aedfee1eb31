#include "download/convert/ConverterRunner.h"

#include "support/EventRecorder.h"
#include "support/FakeConverter.h"
#include "support/Files.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vidmora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;
using Outcome = ConverterRun::Outcome;

constexpr std::uint32_t kKey = 41;

ConverterCommand commandFor(const std::filesystem::path& converter,
                            const std::filesystem::path& input) {
    return *BuildConverterCommand(1, converter, input, 0);
}

class ConverterRunner : public ::testing::Test {
protected:
    test::TempDir dir;
    test::EventRecorder sink;
    std::stop_source stop;

    ConverterRun runFake(const std::string& body) {
        const auto fake = test::WriteFakeConverter(dir / "fake", body);
        return run_converter(commandFor(fake, dir / "abcdefgh.flv"), kKey, stop.get_token(), sink);
    }
};

TEST_F(ConverterRunner, StopEndsASilentConverterPromptly) {
    // The shell waits for a child that also holds the pipe: both must go.
    std::jthread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto started = Clock::now();
    const ConverterRun run = runFake("/bin/sleep 60");
    EXPECT_EQ(run.outcome, Outcome::Stopped);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("0%"));
    for (const DownloadEvent& event : sink.events()) {
        EXPECT_EQ(event.key, kKey);
    }
}

TEST_F(ConverterRunner, ShowsThePercentageAndStopsOnRequest) {
    sink.onPost = [this](const DownloadEvent& event) {
        if (event.progressText == "50%") {
            stop.request_stop();
        }
    };
    const ConverterRun run = runFake("printf '  Duration: 00:00:10.00, start: 0.0\\n' >&2\n"
                                     "/bin/sleep 0.2\n"
                                     "printf 'frame=1 time=00:00:05.00 bitrate' >&2\n"
                                     "/bin/sleep 60");
    EXPECT_EQ(run.outcome, Outcome::Stopped);
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("50%", "0%"));
}

TEST_F(ConverterRunner, MarkersWrittenInPiecesAreStillRead) {
    // As ffmpeg does it: the duration line comes in three writes.
    runFake("printf '  Duration: ' >&2; /bin/sleep 0.2\n"
            "printf '00:00:10.00' >&2; /bin/sleep 0.2\n"
            "printf ', start: 0.0\\n' >&2; /bin/sleep 0.2\n"
            "printf 'frame=1 ti' >&2; /bin/sleep 0.2\n"
            "printf 'me=00:00:02.00 bitrate\\r' >&2");
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("20%"));
}

TEST_F(ConverterRunner, GarbageOutputAndAFailingExitAreReported) {
    const ConverterRun run =
        runFake("/usr/bin/head -c 20000 /dev/urandom >&2\nprintf 'time=xx Duration:,' >&2\nexit 3");
    EXPECT_EQ(run.outcome, Outcome::Ended);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ConverterRunner, AConverterThatCannotStartIsReported) {
    std::ofstream(dir / "not-a-program") << "plain text";
    const ConverterRun notExecutable = run_converter(
        commandFor(dir / "not-a-program", dir / "in.flv"), kKey, stop.get_token(), sink);
    EXPECT_EQ(notExecutable.outcome, Outcome::NotStarted);
    EXPECT_FALSE(notExecutable.error.empty());

    const ConverterRun missing =
        run_converter(commandFor(dir / "missing", dir / "in.flv"), kKey, stop.get_token(), sink);
    EXPECT_EQ(missing.outcome, Outcome::NotStarted);
    EXPECT_THAT(missing.error, HasSubstr("No such file"));
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ConverterRunner, TheConverterSeesNoEnvironment) {
    ::setenv("VIDMORA_PROBE", "leaked", 1);
    const ConverterRun run = runFake("/usr/bin/env > \"$out\"");
    ::unsetenv("VIDMORA_PROBE");
    EXPECT_EQ(run.outcome, Outcome::Ended);
    EXPECT_EQ(run.exitCode, 0);
    // What the shell adds by itself (PWD and the like), nothing of this process.
    const std::string environment = test::ReadFile(dir / "abcdefgh.flv_");
    EXPECT_THAT(environment, Not(HasSubstr("VIDMORA_PROBE")));
    EXPECT_THAT(environment, Not(HasSubstr("HOME=")));
}

// Feeds a file into a named pipe a little at a time, so that a real conversion of it
// is certainly still running when the test stops it.
class SlowFeeder {
public:
    SlowFeeder(std::filesystem::path pipe, std::string data)
        : thread_([this, pipe = std::move(pipe), data = std::move(data)] { feed(pipe, data); }) {}
    ~SlowFeeder() {
        done_ = true;
        thread_.join();
    }

private:
    void feed(const std::filesystem::path& pipe, const std::string& data) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int fd = -1;
        while (!done_ && Clock::now() < deadline &&
               (fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) {
            return;
        }
        ::fcntl(fd, F_SETFL, 0);
        constexpr std::size_t kPiece = 4096;
        for (std::size_t at = 0; at < data.size() && !done_ && Clock::now() < deadline;
             at += kPiece) {
            if (::write(fd, data.data() + at, std::min(kPiece, data.size() - at)) < 0) {
                break; // the reader is gone
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
    }

    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(ConverterRunner, StopEndsARealConversionMidway) {
    std::signal(SIGPIPE, SIG_IGN); // the feeder's reader is killed under it
    test::MakeClip(dir / "clip.flv", 20);
    const std::string clip = test::ReadFile(dir / "clip.flv");
    const std::filesystem::path input = dir / "abcdefgh.flv";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);

    std::vector<std::string> shown;
    sink.onPost = [&](const DownloadEvent& event) {
        if (event.progressText && *event.progressText != "0%") {
            shown.push_back(*event.progressText);
            stop.request_stop();
        }
    };
    const auto started = Clock::now();
    ConverterRun run;
    {
        SlowFeeder feeder(input, clip);
        run = run_converter(commandFor(std::filesystem::path(VIDMORA_BIN_DIR) / "zentrac", input),
                            kKey, stop.get_token(), sink);
    }
    EXPECT_EQ(run.outcome, Outcome::Stopped);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
    ASSERT_EQ(shown.size(), 1u);
    const int percent = std::stoi(shown.front());
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_EQ(sink.texts(&DownloadEvent::progressText).back(), "0%");
}

} // namespace
} // namespace vidmora
