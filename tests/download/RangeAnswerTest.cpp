// Which answers may continue a kept part of a file, which bodies are refused, and when a
// transfer is tried again.
#include "download/RangeAnswer.h"
#include "download/RetryPolicy.h"
#include "download/UnaskedEncoding.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

using Use = RangeAnswer::Use;

// Bytes asked from `held` to `askedLast` (-1: to the end) of a file known to be `knownTotal`
// bytes (-1: not known). An answer is appended only when it starts where asked, ends within
// what was asked and the file, and names the same file; it may honestly give fewer bytes.
TEST(RangeAnswer, OnlyBytesThatContinueWhatIsHeldAreAppended) {
    // `announced` is the body length the answer states (-1 when none); use, total and end are what
    // the judgement must give, with end one past the last byte, and both -1 on a refusal.
    struct Case {
        const char* name;
        std::int64_t held;
        std::int64_t askedLast;
        std::int64_t knownTotal;
        int status;
        const char* contentRange;
        std::int64_t announced;
        Use use;
        std::int64_t total;
        std::int64_t end;
    };
    // Worked case: with 400 held and bytes asked up to 699, an answer of bytes 400-499/1000
    // announcing 100 bytes is appended with end 500, since 499-400+1 is 100 and 499 lies within
    // both the range asked and the total. With no total now and none known before, a star total
    // leaves nothing to check the end against, so it is refused; a 200 restarts whatever is held
    // and takes its total from the announced length.
    const Case cases[] = {
        {"continuation", 400, -1, 1000, 206, "bytes 400-999/1000", 600, Use::Append, 1000, 1000},
        {"total not known before", 400, -1, -1, 206, "bytes 400-999/1000", -1, Use::Append, 1000,
         1000},
        {"the range asked", 400, 699, 1000, 206, "bytes 400-699/1000", 300, Use::Append, 1000, 700},
        {"fewer than asked, honestly", 400, 699, 1000, 206, "bytes 400-499/1000", 100, Use::Append,
         1000, 500},
        {"fewer than the rest, honestly", 400, -1, 1000, 206, "bytes 400-799/1000", 400,
         Use::Append, 1000, 800},
        {"unknown total, known before", 400, -1, 1000, 206, "bytes 400-799/*", 400, Use::Append,
         1000, 800},
        {"unknown total, never known", 400, -1, -1, 206, "bytes 400-799/*", 400, Use::Refuse, -1,
         -1},
        {"unknown total, past the known end", 400, -1, 1000, 206, "bytes 400-1000/*", 601,
         Use::Refuse, -1, -1},
        {"whole file", 400, -1, 1000, 200, "", 1000, Use::Restart, 1000, 1000},
        {"whole file without length", 400, -1, 1000, 200, "", -1, Use::Restart, -1, -1},
        {"first request", 0, -1, -1, 200, "", 1000, Use::Restart, 1000, 1000},
        {"another start", 400, -1, 1000, 206, "bytes 500-999/1000", 500, Use::Refuse, -1, -1},
        {"an earlier start", 400, -1, 1000, 206, "bytes 300-999/1000", 700, Use::Refuse, -1, -1},
        {"more than asked", 400, 699, 1000, 206, "bytes 400-999/1000", 600, Use::Refuse, -1, -1},
        {"another total", 400, -1, 1000, 206, "bytes 400-1199/1200", 800, Use::Refuse, -1, -1},
        {"longer body than the range", 400, -1, 1000, 206, "bytes 400-999/1000", 900, Use::Refuse,
         -1, -1},
        {"shorter body than the range", 400, -1, 1000, 206, "bytes 400-999/1000", 100, Use::Refuse,
         -1, -1},
        {"no Content-Range", 400, -1, 1000, 206, "", 600, Use::Refuse, -1, -1},
        {"garbled Content-Range", 400, -1, 1000, 206, "bytes 400-x/1000", 600, Use::Refuse, -1, -1},
        {"garbled total", 400, -1, 1000, 206, "bytes 400-999/*1000", 600, Use::Refuse, -1, -1},
        {"end before start", 400, -1, 1000, 206, "bytes 400-399/1000", 0, Use::Refuse, -1, -1},
        {"end beyond the total", 400, -1, 1000, 206, "bytes 400-1000/1000", 601, Use::Refuse, -1,
         -1},
        {"no content", 400, -1, 1000, 204, "", 0, Use::Refuse, -1, -1},
    };
    // Every case checks all three outputs, so a refusal must also leave total and end at -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RangeAnswer answer = JudgeRangeAnswer(c.held, c.askedLast, c.knownTotal, c.status,
                                                    c.contentRange, c.announced);
        EXPECT_EQ(answer.use, c.use);
        EXPECT_EQ(answer.total, c.total);
        EXPECT_EQ(answer.end, c.end);
    }
    EXPECT_EQ(ContentRangeTotal("bytes 0-1/1000"), 1000);
    EXPECT_EQ(ContentRangeTotal("bytes 0-1/*"), -1);
    EXPECT_EQ(UnsatisfiedRangeTotal("bytes */1000"), 1000);
    EXPECT_EQ(UnsatisfiedRangeTotal("bytes 0-1/1000"), -1);
    EXPECT_EQ(UnsatisfiedRangeTotal(""), -1);
}

// Only no encoding or identity, in any letter case, gives an empty reason; any other encoding
// gives a reason that quotes it.
TEST(UnaskedEncoding, OnlyTheFilesOwnBytesPass) {
    EXPECT_EQ(UnaskedEncodingReason(""), "");
    EXPECT_EQ(UnaskedEncodingReason("identity"), "");
    EXPECT_EQ(UnaskedEncodingReason("Identity"), "");
    EXPECT_EQ(UnaskedEncodingReason("gzip"),
              "the server sent the file encoded as \"gzip\" (Content-Encoding), which was not "
              "asked for");
    // The server's words are shown without their control codes.
    EXPECT_EQ(UnaskedEncodingReason("br\x1b[2J").find('\x1b'), std::string::npos);
}

TEST(RetryPolicy, PausesGrowToTheLimitAndHonourTheServer) {
    const RetryPolicy policy;
    // Base pauses double from 1 s with each failure and stop at 30 s, so a sixth failure gets 30 s
    // rather than 32 s; each pause may be up to a quarter longer, so the fifth lies between 16 s
    // and 20 s.
    const int expectedSeconds[] = {1, 2, 4, 8, 16, 30, 30};
    for (int failures = 1; failures <= 7; ++failures) {
        const std::chrono::milliseconds base = std::chrono::seconds(expectedSeconds[failures - 1]);
        const auto pause = policy.pause(failures, -1);
        EXPECT_GE(pause, base) << failures;
        EXPECT_LE(pause, base + base / 4) << failures;
    }
    // With no failure yet the pause is a fixed 100 ms; a server's Retry-After replaces the
    // backoff, held to at most 60 s, as 3600 shows.
    EXPECT_EQ(policy.pause(0, -1), std::chrono::milliseconds(100));
    EXPECT_EQ(policy.pause(1, 7), std::chrono::seconds(7));
    EXPECT_EQ(policy.pause(1, 3600), std::chrono::seconds(60));
    // Only a count of seconds is read; the date form and an empty header give -1, the value pause
    // takes as no hint from the server.
    EXPECT_EQ(RetryAfterSeconds("12"), 12);
    EXPECT_EQ(RetryAfterSeconds("Wed, 21 Oct 2015 07:28:00 GMT"), -1);
    EXPECT_EQ(RetryAfterSeconds(""), -1);
}

TEST(RetryPolicy, OnlyPassingFailuresAreTriedAgain) {
    // A broken connection and statuses 408, 429 and 5xx are retried; the other 4xx shown, 416
    // among them, fail at once.
    EXPECT_TRUE(IsRetryable(HttpError::transport("Connection reset by peer")));
    for (const int status : {408, 429, 500, 503, 599}) {
        EXPECT_TRUE(IsRetryable(HttpError::status("HTTP", status))) << status;
    }
    for (const int status : {400, 403, 404, 416}) {
        EXPECT_FALSE(IsRetryable(HttpError::status("HTTP", status))) << status;
    }
    // An error made from a message alone, as for a certificate problem, or made with the second
    // argument true, is not retried.
    EXPECT_FALSE(IsRetryable(HttpError("SSL certificate problem")));
    EXPECT_FALSE(IsRetryable(HttpError("the transfer was stopped", true)));
}

} // namespace
} // namespace vidmora
