// A real conversion through zentrac and ffmpeg, stopped halfway: POSIX only, since the
// input comes through a named pipe.
#include "download/convert/ConverterRunner.h"

#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vidmora {
namespace {

using Clock = std::chrono::steady_clock;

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

TEST(ConverterRunnerConversion, StopEndsARealConversionMidway) {
    test::TempDir dir;
    test::EventRecorder sink;
    std::stop_source stop;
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
        run = run_converter(
            *BuildConverterCommand(1, std::filesystem::path(VIDMORA_BIN_DIR) / "zentrac", input, 0),
            41, stop.get_token(), sink);
    }
    EXPECT_EQ(run.outcome, ConverterRun::Outcome::Stopped);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
    ASSERT_EQ(shown.size(), 1u);
    const int percent = std::stoi(shown.front());
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_EQ(sink.texts(&DownloadEvent::progressText).back(), "0%");
}

} // namespace
} // namespace vidmora
