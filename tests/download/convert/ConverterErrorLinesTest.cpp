/*
 * ConverterErrorLines collects the converter's error output, fed in chunks of any size, and after
 * finish() reports a reason string and whether a write failed. When lines carry bracketed levels,
 * only error and fatal lines count, with their level and any "[name @ addr]" prefix removed. The
 * last two such lines are joined with " / ". Without levels, the last two lines that are not
 * progress lines are used instead.
 */
#include "download/convert/ConverterErrorLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidmora {
namespace {

struct Case {
    std::string what;
    // A chunk can end mid-line, as "sec" and "ond" show, so feed has to join text across calls;
    // "\r" also ends a line.
    std::vector<std::string> chunks; // the error output as it was read
    std::string reason;
    bool writeFailed;
};

TEST(ConverterErrorLines, KeepsTheLastErrorLinesAndSeesFailedWrites) {
    const std::vector<Case> cases = {
        {"levelled: errors only, the last two, context dropped",
         {"[info] Input #0, flv\n[error] first\n[h264 @ 0x5] [error] sec",
          "ond\r[info] frame=  1 time=00:00:01.00\r[fatal] third\n[info] done\n"},
         "second / third",
         false},
        {"levelled, no error", {"[info] Duration: 00:00:02.00,\n[warning] odd\n"}, "", false},
        {"no levels: the last lines that are not progress",
         {"Input #0\nframe=  2 fps=0 time=00:00:01.00\r", "zentrac: ffmpeg was not found"},
         "Input #0 / zentrac: ffmpeg was not found",
         false},
        {"a full disk, exit code 0 or not",
         {"[error] Error writing trailer of o_: No space left on device\n"},
         "Error writing trailer of o_: No space left on device",
         true},
        {"a packet that could not be written",
         {"[error] av_interleaved_write_frame(): Input/output error\n"},
         "av_interleaved_write_frame(): Input/output error",
         true},
        {"control characters become single spaces",
         {std::string("[error] bad\t\x1b[1mcodec\x7f  here\x01\n")},
         "bad [1mcodec here",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConverterErrorLines lines;
        for (const std::string& chunk : c.chunks) {
            lines.feed(chunk);
        }
        // The last unlevelled case ends without a newline, yet its text appears in the reason, so
        // finish takes the unterminated line.
        lines.finish();
        EXPECT_EQ(lines.reason(), c.reason);
        EXPECT_EQ(lines.writeFailed(), c.writeFailed);
    }
}

// 300 two-byte characters exceed the limit; the reason is cut to between 200 and 240 bytes and
// ends in "..." right after a whole two-byte character.
TEST(ConverterErrorLines, ALongReasonIsCutOnACharacterBoundary) {
    ConverterErrorLines lines;
    std::string text = "[error] ";
    for (int i = 0; i < 300; ++i) {
        text += "\xc3\xa9"; // two bytes each
    }
    lines.feed(text + "\n");
    lines.finish();
    const std::string reason = lines.reason();
    EXPECT_LE(reason.size(), 240u);
    EXPECT_GE(reason.size(), 200u);
    ASSERT_EQ(reason.substr(reason.size() - 3), "...");
    EXPECT_EQ(reason.substr(reason.size() - 5, 2), "\xc3\xa9");
}

} // namespace
} // namespace vidmora
