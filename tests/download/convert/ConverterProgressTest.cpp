#include "download/convert/ConverterProgress.h"

#include "text/DecimalSeparator.h"

#include "support/Files.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

struct ChunkCase {
    std::string chunk;
    std::optional<std::int64_t> value;
};

TEST(ConverterProgress, ReadsTheDuration) {
    const std::vector<ChunkCase> cases = {
        {"  Duration: 00:03:25.47, start: 0.000000, bitrate: 512 kb/s", 205},
        {"Duration: 01:00:00.00, start", 3600},
        {"Duration: 00:00:02.50,", 2}, // halves go to the even neighbour
        {"Duration: 00:00:03.50,", 4},
        {"Duration: 00:00:03.49,", 3},
        {"Duration: N/A, start: 0.000000", 0},
        {"Duration: 00:03:25.47", 0},    // no "," after the marker in this chunk
        {"Duration: 00:03, start", 0},   // fewer than three parts
        {"Duration: 00:x3:25.47,", 0},   // a part that is not a number
        {"Duration: 00:03:25.47e5,", 0}, // nor is this
        {"Duration:", 0},
        {"Duration: 99999999999999999999:00:00.00,", 0},            // absurd, not an overflow
        {"Duration: 00:00:10.00, then Duration: 00:00:20.00,", 10}, // the first one counts
        {"no marker here", std::nullopt},
        {"Durat", std::nullopt}, // the start of a marker split between two reads
        {"ion: 00:00:10.00,", std::nullopt},
    };
    for (const ChunkCase& c : cases) {
        EXPECT_EQ(ConverterProgress::ReadDuration(c.chunk), c.value) << c.chunk;
    }
}

TEST(ConverterProgress, ReadsThePosition) {
    const std::vector<ChunkCase> cases = {
        {"frame=  100 fps=0.0 q=2.0 size=  10kB time=00:01:23.45 bitrate=", 83},
        {"time=00:00:02.04 bitrate", 2},
        {"time=00:00:00.50", 0},
        {"time=01:02:03", 3723},
        {"time=N/A bitrate=N/A", 0},
        {"time=-577014:32:22.77", 0},
        {"time=25:00:00.00", 0},
        {"time=00:0", 0}, // the chunk ends inside the time
        {"time=", 0},
        {"time=00:00:05.00 time=00:00:09.00", 5},
        {"tim", std::nullopt},
        {"e=00:00:05.00", std::nullopt},
        {"\x01\xff garbage \0 bytes", std::nullopt},
    };
    for (const ChunkCase& c : cases) {
        EXPECT_EQ(ConverterProgress::ReadPosition(c.chunk), c.value) << c.chunk;
    }
}

TEST(ConverterProgress, ShowsAPercentageOnceBothAreKnown) {
    ConverterProgress progress;
    EXPECT_EQ(progress.feed("Input #0, flv, from 'x.flv':\n"), std::nullopt);
    EXPECT_EQ(progress.feed("  Duration: 00:03:25.47, start: 0.000000\n"), std::nullopt);
    EXPECT_EQ(progress.feed("frame=1 time=00:00:00.04 bitrate"), std::nullopt);
    EXPECT_EQ(progress.feed("frame=2 time=00:01:23.45 bitrate"), 40);
    EXPECT_EQ(progress.feed("garbage without markers"), 40);           // the values stay
    EXPECT_EQ(progress.feed("frame=9 time=00:04:00.00 bitrate"), 117); // no clamp
    EXPECT_EQ(progress.duration(), 205);
    EXPECT_EQ(progress.position(), 240);
}

TEST(ConverterProgress, UnknownDurationShowsNothingForTheWholeRun) {
    ConverterProgress progress;
    EXPECT_EQ(progress.feed("  Duration: N/A, start: 0.000000, bitrate: N/A\n"), std::nullopt);
    for (const char* chunk : {"time=00:00:01.00", "time=00:00:05.00", "time=00:10:00.00"}) {
        EXPECT_EQ(progress.feed(chunk), std::nullopt) << chunk;
    }
}

TEST(ConverterProgress, AnUnreadableMarkerResetsItsValue) {
    ConverterProgress progress;
    progress.feed("Duration: 00:00:10.00, time=00:00:05.00");
    EXPECT_EQ(progress.feed("time=N/A"), std::nullopt);
    EXPECT_EQ(progress.position(), 0);
    EXPECT_EQ(progress.feed("time=00:00:06.00"), 60);
}

TEST(ConverterProgress, ReadingADurationSwitchesTheDecimalSeparatorToPoint) {
    SetDecimalSeparator(',');
    EXPECT_EQ(ConverterProgress::ReadPosition("time=00:00:05.00"), 5); // no duration yet
    EXPECT_EQ(DecimalSeparator(), ',');
    // The fraction is read with the new separator, whatever it was before.
    EXPECT_EQ(ConverterProgress::ReadDuration("Duration: 00:00:02.50,"), 2);
    EXPECT_EQ(DecimalSeparator(), '.');
    SetDecimalSeparator(',');
    EXPECT_EQ(ConverterProgress::ReadDuration("Duration: N/A,"), 0);
    EXPECT_EQ(DecimalSeparator(), '.');
}

// Error output that ffmpeg 5.1 wrote while converting a two-second clip to AVI.
TEST(ConverterProgress, FollowsCapturedConverterOutput) {
    const std::string output = test::ReadFile(std::string(VIDMORA_SOURCE_DIR) +
                                              "/tests/download/convert/data/ffmpeg-avi-stderr.txt");
    ASSERT_FALSE(output.empty());

    // In one piece only the first "time=" (00:00:00.08) counts; line by line, as the
    // converter writes it, the last position is reached; a marker cut in two is missed.
    ConverterProgress whole;
    EXPECT_EQ(whole.feed(output), std::nullopt);
    EXPECT_EQ(whole.duration(), 2);

    ConverterProgress lines;
    std::optional<std::int64_t> last;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find_first_of("\r\n", start);
        end = end == std::string::npos ? output.size() : end + 1;
        last = lines.feed(std::string_view(output).substr(start, end - start));
        start = end;
    }
    EXPECT_EQ(lines.duration(), 2);
    EXPECT_EQ(lines.position(), 2);
    EXPECT_EQ(last, 100);

    ConverterProgress split;
    const std::size_t marker = output.find("Duration:");
    split.feed(output.substr(0, marker + 4));
    split.feed(output.substr(marker + 4));
    EXPECT_EQ(split.duration(), 0); // a split marker is not recognised
}

} // namespace
} // namespace vidmora
