/*
 * Tests run_converter by launching a fake converter whose steps are passed as its arguments, then
 * checking the ConverterRun it returns and the progress events posted to the EventRecorder. The
 * fixture owns a temporary directory, the recorder and a stop_source whose token every run
 * receives. A test can therefore request a stop from another thread or from inside the recorder's
 * onPost hook while run_converter is still blocked. The cases cover stopping, percentages built
 * from markers split across writes, failing exits, programs that cannot start, argument quoting
 * and an emptied environment.
 */
#include "download/convert/ConverterRunner.h"

#include "download/convert/ExecutableDir.h"
#include "support/EventRecorder.h"
#include "support/Files.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace vidmora {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;
using Outcome = ConverterRun::Outcome;

// Every event posted during a run is expected to carry this key, and
// StopEndsASilentConverterPromptly checks it on each one.
constexpr std::uint32_t kKey = 41;

// Builds the real converter command for the given program and input, dereferencing on the
// assumption that BuildConverterCommand yields a value for these arguments.
ConverterCommand commandFor(const std::filesystem::path& converter,
                            const std::filesystem::path& input) {
    return *BuildConverterCommand(1, converter, input, 0);
}

// Runs the fake converter (built beside the tests) with `steps` as its arguments.
class ConverterRunner : public ::testing::Test {
protected:
    test::TempDir dir;
    test::EventRecorder sink;
    std::stop_source stop;

    // Bypasses BuildConverterCommand so the fake program receives exactly `steps`, and blocks
    // until run_converter returns.
    ConverterRun runFake(std::vector<std::string> steps) {
        ConverterCommand command;
        command.program = ExecutableDir() / VIDMORA_FAKE_CONVERTER;
        command.arguments = std::move(steps);
        return run_converter(command, kKey, stop.get_token(), sink);
    }
};

TEST_F(ConverterRunner, StopEndsASilentConverterPromptly) {
    // The converter waits while a program it started also holds the pipe: both must go.
    std::jthread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto started = Clock::now();
    const ConverterRun run = runFake({"hold:60000", "sleep:60000"});
    EXPECT_EQ(run.outcome, Outcome::Stopped);
    // With 60-second steps queued, finishing inside 5 s shows the stop ended the processes instead
    // of waiting for them.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    // Only the "0%" posted on the stop appears, because no marker was written and so no percentage
    // was ever shown.
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("0%"));
    for (const DownloadEvent& event : sink.events()) {
        EXPECT_EQ(event.key, kKey);
    }
}

TEST_F(ConverterRunner, ShowsThePercentageAndStopsOnRequest) {
    sink.onPost = [this](const DownloadEvent& event) {
        // Stopping from inside the hook ends the run during the 60-second sleep. Trace: position 5
        // s of duration 10 s gives 50%, and the "0%" after it is the event posted on the stop.
        if (event.progressText == "50%") {
            stop.request_stop();
        }
    };
    const ConverterRun run = runFake({"err:  Duration: 00:00:10.00, start: 0.0\n", "sleep:200",
                                      "err:frame=1 time=00:00:05.00 bitrate", "sleep:60000"});
    EXPECT_EQ(run.outcome, Outcome::Stopped);
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("50%", "0%"));
}

TEST_F(ConverterRunner, MarkersWrittenInPiecesAreStillRead) {
    // As ffmpeg does it: the duration line comes in three writes.
    runFake({"err:  Duration: ", "sleep:200", "err:00:00:10.00", "sleep:200", "err:, start: 0.0\n",
             "sleep:200", "err:frame=1 ti", "sleep:200", "err:me=00:00:02.00 bitrate\r"});
    // Trace: 2 s of 10 s gives 20%, which is reached only if the pieces of both the duration and
    // the time marker are joined across separate reads.
    EXPECT_THAT(sink.texts(&DownloadEvent::progressText), ElementsAre("20%"));
}

TEST_F(ConverterRunner, GarbageOutputAndAFailingExitAreReported) {
    // Neither the garbage nor the unreadable markers yield a percentage, so nothing is posted, and
    // exit code 3 comes back with outcome Ended rather than as a start failure.
    const ConverterRun run = runFake({"garbage:20000", "err:time=xx Duration:,", "exit:3"});
    EXPECT_EQ(run.outcome, Outcome::Ended);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ConverterRunner, AConverterThatCannotStartIsReported) {
    // The file exists but is not a program, so starting it fails for a different reason than the
    // missing file below.
    std::ofstream(dir / "not-a-program") << "plain text";
    const ConverterRun notExecutable = run_converter(
        commandFor(dir / "not-a-program", dir / "in.flv"), kKey, stop.get_token(), sink);
    EXPECT_EQ(notExecutable.outcome, Outcome::NotStarted);
    EXPECT_FALSE(notExecutable.error.empty());

    const ConverterRun missing =
        run_converter(commandFor(dir / "missing", dir / "in.flv"), kKey, stop.get_token(), sink);
    EXPECT_EQ(missing.outcome, Outcome::NotStarted);
    // Each system words it its own way.
    EXPECT_THAT(missing.error, AnyOf(HasSubstr("No such file"), HasSubstr("not found"),
                                     HasSubstr("cannot find the file")));
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ConverterRunner, ArgumentsReachTheConverterUnchanged) {
    // What a title can put into a file name, and what a command line must quote.
    const std::vector<std::string> arguments = {"plain",
                                                "two words",
                                                "",
                                                "say \"hi\"",
                                                "back\\slash",
                                                "trailing\\",
                                                "end \\\"quoted\\\"",
                                                "tab\there",
                                                "caf\xc3\xa9 \xe2\x99\xab"};
    // The first step names the file that the test then reads back line by line and compares with
    // `arguments`; the remaining steps are the arguments under test.
    std::vector<std::string> steps = {"args:" + (dir / "arguments.txt").string()};
    steps.insert(steps.end(), arguments.begin(), arguments.end());
    const ConverterRun run = runFake(steps);
    EXPECT_EQ(run.outcome, Outcome::Ended);
    EXPECT_EQ(run.exitCode, 0);
    std::ifstream in(dir / "arguments.txt", std::ios::binary);
    std::vector<std::string> received;
    // Reading by lines means the empty argument must come back as an empty line, and none of the
    // arguments holds a newline that would split it.
    for (std::string line; std::getline(in, line);) {
        received.push_back(line);
    }
    EXPECT_EQ(received, arguments);
}

TEST_F(ConverterRunner, TheConverterSeesNoEnvironment) {
    const ConverterRun run = [&] {
        // The variable is set only while the lambda runs, which covers the whole conversion, and
        // is removed again before the file is read.
        test::ScopedEnvironmentVariable probe("VIDMORA_PROBE", "leaked");
        return runFake({"env:" + (dir / "environment.txt").string()});
    }();
    EXPECT_EQ(run.outcome, Outcome::Ended);
    EXPECT_EQ(run.exitCode, 0);
    const std::string environment = test::ReadFile(dir / "environment.txt");
    // Neither the probe set just for this run nor an ordinary variable such as HOME may reach the
    // converter.
    EXPECT_THAT(environment, Not(HasSubstr("VIDMORA_PROBE")));
    EXPECT_THAT(environment, Not(HasSubstr("HOME=")));
}

} // namespace
} // namespace vidmora
