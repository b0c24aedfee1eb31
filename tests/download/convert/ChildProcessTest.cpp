#include "download/convert/ChildProcess.h"

#include "download/convert/ExecutableDir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vidmora {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the child's error output until `wanted` has shown up, the output ends or
// `limit` has passed; returns how the last read ended.
ChildProcess::ReadStatus readUntil(ChildProcess& child, const std::string& wanted,
                                   std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    std::string seen;
    std::array<char, 256> buffer{};
    ChildProcess::ReadStatus status = ChildProcess::ReadStatus::Timeout;
    while (Clock::now() < deadline) {
        const auto read = child.readError(buffer, std::chrono::milliseconds(100));
        status = read.status;
        if (status == ChildProcess::ReadStatus::End) {
            break;
        }
        seen.append(buffer.data(), read.size);
        if (!wanted.empty() && seen.find(wanted) != std::string::npos) {
            break;
        }
    }
    return status;
}

TEST(ChildProcess, KillEndsTheChildAndWhatItStarted) {
    // The copy that the fake converter starts keeps the error pipe open: the output can
    // only end when that copy is gone too.
    ChildProcess child = ChildProcess::start(ExecutableDir() / VIDMORA_FAKE_CONVERTER,
                                             {"hold:60000", "err:holding", "sleep:60000"});
    ASSERT_EQ(readUntil(child, "holding", std::chrono::seconds(20)),
              ChildProcess::ReadStatus::Data);
    const auto killed = Clock::now();
    child.kill();
    EXPECT_EQ(readUntil(child, "", std::chrono::seconds(10)), ChildProcess::ReadStatus::End);
    EXPECT_LT(Clock::now() - killed, std::chrono::seconds(5));
    child.wait();
}

TEST(ChildProcess, WaitGivesTheExitCodeEveryTime) {
    ChildProcess child = ChildProcess::start(ExecutableDir() / VIDMORA_FAKE_CONVERTER, {"exit:7"});
    EXPECT_EQ(readUntil(child, "", std::chrono::seconds(20)), ChildProcess::ReadStatus::End);
    EXPECT_EQ(child.wait(), 7);
    EXPECT_EQ(child.wait(), 7);
}

} // namespace
} // namespace vidmora
