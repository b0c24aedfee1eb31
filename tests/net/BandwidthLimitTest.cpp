// The program-wide speed limit on real transfers from the demo site.
#include "net/BandwidthLimiter.h"
#include "net/HttpClient.h"
#include "support/DemoSiteSuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vidmora {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kKiB = 1024;

class BandwidthLimitTest : public test::DemoSiteSuite<BandwidthLimitTest> {
protected:
    std::string file(std::int64_t bytes) const {
        return site->httpBase() + "/big.bin?bytes=" + std::to_string(bytes);
    }
};

// Two clients sharing a limit of 1 MiB/s cannot fetch 3 MiB between them in much less than
// three seconds; alone and unlimited, loopback takes milliseconds. Only the lower bound is
// checked, which a slow machine cannot break.
TEST_F(BandwidthLimitTest, TheLimitSlowsAllClientsThatShareIt) {
    const auto limiter = std::make_shared<BandwidthLimiter>(1024 * kKiB);
    const auto began = Clock::now();
    std::size_t bodies = 0;
    {
        std::atomic<std::size_t> received{0};
        std::vector<std::jthread> clients;
        for (const std::int64_t bytes : {2048 * kKiB, 1024 * kKiB}) {
            clients.emplace_back([&, bytes] {
                HttpClient client;
                client.setBandwidthLimiter(limiter);
                received += client.get(file(bytes)).size();
            });
        }
        clients.clear();
        bodies = received;
    }
    EXPECT_EQ(bodies, 3072u * kKiB);
    // 3 MiB at 1 MiB/s, less the tenth of a second the budget may keep unused and the first
    // read of each connection.
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(2500));
}

// The limit is shared by downloads, not by connections: a download over three connections
// gets no more than one over a single connection. Each connection asks for 2 MiB; shared by
// connection, all four would end together, the three having had 6 MiB when the single one
// ends; shared by download, the three have had about 2 MiB by then.
TEST_F(BandwidthLimitTest, EachDownloadGetsOneShareWhateverItsConnections) {
    const auto limiter = std::make_shared<BandwidthLimiter>(4096 * kKiB);
    int several = 0; // the addresses that name the two downloads
    int single = 0;
    std::atomic<std::int64_t> severalReceived{0};
    std::int64_t severalWhenSingleEnded = 0;
    {
        std::vector<std::jthread> connections;
        for (int i = 0; i < 3; ++i) {
            connections.emplace_back([&, i] {
                HttpClient client;
                client.setBandwidthLimiter(limiter, &several);
                client.onWork = [&, last = std::int64_t{0}](std::int64_t received) mutable {
                    severalReceived += received - last;
                    last = received;
                };
                client.get(file(2048 * kKiB) + "&c=" + std::to_string(i));
            });
        }
        HttpClient client;
        client.setBandwidthLimiter(limiter, &single);
        EXPECT_EQ(client.get(file(2048 * kKiB)).size(), 2048u * kKiB);
        severalWhenSingleEnded = severalReceived;
    }
    EXPECT_LT(severalWhenSingleEnded, 4096 * kKiB) << "shared by connection";
    EXPECT_EQ(severalReceived, 6144 * kKiB);
}

// A limit lifted while a transfer waits on it lets the transfer finish at once: at the
// first rate, 64 MiB would take over an hour.
TEST_F(BandwidthLimitTest, ARateChangeReachesATransferInFlight) {
    const auto limiter = std::make_shared<BandwidthLimiter>(16 * kKiB);
    HttpClient client;
    client.setBandwidthLimiter(limiter);
    std::atomic<bool> lifted{false};
    client.onWork = [&](std::int64_t received) {
        if (received >= 32 * kKiB && !lifted.exchange(true)) {
            // From another thread, as the window's setting would.
            std::jthread([&] { limiter->setRate(0); }).join();
        }
    };
    EXPECT_EQ(client.get(file(64 * 1024 * kKiB)).size(), 64u * 1024 * kKiB);
    EXPECT_TRUE(lifted);
    EXPECT_EQ(limiter->rate(), 0);
}

// A stop reaches a connection that waits for its share.
TEST_F(BandwidthLimitTest, AStopEndsAWaitForTheBudget) {
    const auto limiter = std::make_shared<BandwidthLimiter>(4 * kKiB);
    HttpClient client;
    client.setBandwidthLimiter(limiter);
    std::stop_source stop;
    client.setStopToken(stop.get_token());
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    try {
        client.get(file(64 * 1024 * kKiB));
        ADD_FAILURE() << "the transfer ran to its end";
    } catch (const HttpError& error) {
        EXPECT_TRUE(error.aborted()) << error.what();
    }
}

} // namespace
} // namespace vidmora
