/*
 * Runs the zentrac program built next to the tests and compares it with ffmpeg. One test converts
 * a generated two-second clip to AVI, then probes the output file. The other runs several argument
 * lists through zentrac and through ffmpeg and expects the same exit code and the same error
 * output from both.
 */
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vidmora {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kZentrac = std::filesystem::path(VIDMORA_BIN_DIR) / "zentrac";

class Zentrac : public ::testing::Test {
protected:
    test::TempDir dir;
};

// The AVI command line of the finishing stage, "-sameq" included, as an argument vector.
TEST_F(Zentrac, ConvertsAndPassesProgressThrough) {
    test::MakeClip(dir / "abcdefgh.flv", 2);
    const std::string in = (dir / "abcdefgh.flv").string();
    const test::ProgramRun run =
        test::RunProgram(kZentrac, {"-i", in, "-sameq", "-vcodec", "mpeg4", "-acodec", "libmp3lame",
                                    "-f", "avi", "-y", in + "_"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_THAT(run.errorOutput, HasSubstr("Duration: 00:00:02."));
    // This matches any progress line with a time under ten seconds, which a two-second clip always
    // gives.
    EXPECT_THAT(run.errorOutput, HasSubstr("time=00:00:0"));
    const test::MediaInfo info = test::ProbeMedia(in + "_");
    EXPECT_EQ(info.formatName, "avi");
    EXPECT_TRUE(info.hasVideo);
}

TEST_F(Zentrac, EndsWithTheExitCodeOfFfmpeg) {
    const std::vector<std::vector<std::string>> arguments = {
        {"-i", (dir / "missing.flv").string(), "-f", "avi", "-y", (dir / "out").string()},
        {"-no-such-option"},
        {"-version"},
    };
    for (const auto& args : arguments) {
        SCOPED_TRACE(args.front());
        // The direct run gets these options in front of the same arguments. The comparisons below
        // therefore pass only if zentrac's own ffmpeg run produces identical stderr and exit
        // status.
        std::vector<std::string> ffmpegArgs = {"-nostdin", "-hide_banner", "-loglevel",
                                               "level+info"};
        ffmpegArgs.insert(ffmpegArgs.end(), args.begin(), args.end());
        const test::ProgramRun direct = test::RunProgram(test::MediaTool("ffmpeg"), ffmpegArgs);
        const test::ProgramRun front = test::RunProgram(kZentrac, args);
        EXPECT_EQ(front.exitCode, direct.exitCode);
        EXPECT_EQ(front.errorOutput, direct.errorOutput);
    }
}

} // namespace
} // namespace vidmora
