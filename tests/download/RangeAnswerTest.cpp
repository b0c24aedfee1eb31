// Which answers may continue a kept part of a file, and when a transfer is tried again.
#include "download/RangeAnswer.h"
#include "download/RetryPolicy.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

using Use = RangeAnswer::Use;

TEST(RangeAnswer, OnlyAnExactContinuationIsAppended) {
    struct Case {
        const char* name;
        std::int64_t held;
        std::int64_t knownTotal;
        int status;
        const char* contentRange;
        std::int64_t announced;
        Use use;
        std::int64_t total;
    };
    const Case cases[] = {
        {"continuation", 400, 1000, 206, "bytes 400-999/1000", 600, Use::Append, 1000},
        {"total not known before", 400, -1, 206, "bytes 400-999/1000", -1, Use::Append, 1000},
        {"whole file", 400, 1000, 200, "", 1000, Use::Restart, 1000},
        {"whole file without length", 400, 1000, 200, "", -1, Use::Restart, -1},
        {"first request", 0, -1, 200, "", 1000, Use::Restart, 1000},
        {"another start", 400, 1000, 206, "bytes 500-999/1000", 500, Use::Refuse, -1},
        {"another total", 400, 1000, 206, "bytes 400-1199/1200", 800, Use::Refuse, -1},
        {"not to the end", 400, 1000, 206, "bytes 400-799/1000", 400, Use::Refuse, -1},
        {"longer body than the range", 400, 1000, 206, "bytes 400-999/1000", 900, Use::Refuse, -1},
        {"no Content-Range", 400, 1000, 206, "", 600, Use::Refuse, -1},
        {"garbled Content-Range", 400, 1000, 206, "bytes 400-x/1000", 600, Use::Refuse, -1},
        {"end beyond the total", 400, 1000, 206, "bytes 400-1000/1000", 601, Use::Refuse, -1},
        {"no content", 400, 1000, 204, "", 0, Use::Refuse, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RangeAnswer answer =
            JudgeRangeAnswer(c.held, c.knownTotal, c.status, c.contentRange, c.announced);
        EXPECT_EQ(answer.use, c.use);
        EXPECT_EQ(answer.total, c.total);
    }
    EXPECT_EQ(UnsatisfiedRangeTotal("bytes */1000"), 1000);
    EXPECT_EQ(UnsatisfiedRangeTotal("bytes 0-1/1000"), -1);
    EXPECT_EQ(UnsatisfiedRangeTotal(""), -1);
}

TEST(RetryPolicy, PausesGrowToTheLimitAndHonourTheServer) {
    const RetryPolicy policy;
    const int expectedSeconds[] = {1, 2, 4, 8, 16, 30, 30};
    for (int failures = 1; failures <= 7; ++failures) {
        const std::chrono::milliseconds base = std::chrono::seconds(expectedSeconds[failures - 1]);
        const auto pause = policy.pause(failures, -1);
        EXPECT_GE(pause, base) << failures;
        EXPECT_LE(pause, base + base / 4) << failures;
    }
    EXPECT_EQ(policy.pause(0, -1), std::chrono::milliseconds(100));
    EXPECT_EQ(policy.pause(1, 7), std::chrono::seconds(7));
    EXPECT_EQ(policy.pause(1, 3600), std::chrono::seconds(60));
    EXPECT_EQ(RetryAfterSeconds("12"), 12);
    EXPECT_EQ(RetryAfterSeconds("Wed, 21 Oct 2015 07:28:00 GMT"), -1);
    EXPECT_EQ(RetryAfterSeconds(""), -1);
}

TEST(RetryPolicy, OnlyPassingFailuresAreTriedAgain) {
    EXPECT_TRUE(IsRetryable(HttpError::transport("Connection reset by peer")));
    for (const int status : {408, 429, 500, 503, 599}) {
        EXPECT_TRUE(IsRetryable(HttpError::status("HTTP", status))) << status;
    }
    for (const int status : {400, 403, 404, 416}) {
        EXPECT_FALSE(IsRetryable(HttpError::status("HTTP", status))) << status;
    }
    EXPECT_FALSE(IsRetryable(HttpError("SSL certificate problem")));
    EXPECT_FALSE(IsRetryable(HttpError("the transfer was stopped", true)));
}

} // namespace
} // namespace vidmora
