// The program-wide speed limit on loopback: two downloads from the demo site, one over three
// connections and one over a single connection, share a limit of 8 MiB/s for four seconds,
// then the limit is halved while they run. Prints the rate they reached together against the
// limit (wanted within 10%), each download's share of it (wanted even), and how soon the new
// limit held.
//
// Usage: bench_speed_limit
#include "net/BandwidthLimiter.h"
#include "net/HttpClient.h"
#include "support/DemoSite.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kFirstLimit = 8 * kMiB;
constexpr std::int64_t kSecondLimit = 4 * kMiB;
// Connections 0 to 2 belong to the first download, connection 3 to the second.
constexpr int kTransfers = 4;
constexpr int kFirstDownloadConnections = 3;
// Far more than the run fetches: every transfer runs until it is stopped.
constexpr std::int64_t kFileBytes = 1024 * kMiB;

struct Counts {
    std::array<std::int64_t, kTransfers> bytes{};
    std::int64_t first() const { return bytes[0] + bytes[1] + bytes[2]; }
    std::int64_t total() const { return first() + bytes[3]; }
};

class Transfers {
public:
    Transfers(const std::string& url, std::shared_ptr<vidmora::BandwidthLimiter> limiter) {
        for (int i = 0; i < kTransfers; ++i) {
            running_.emplace_back([this, url, limiter, i](std::stop_token stop) {
                vidmora::HttpClient client;
                client.setBandwidthLimiter(limiter,
                                           i < kFirstDownloadConnections ? &first_ : &second_);
                client.setStopToken(stop);
                try {
                    client.getToWriter(url + "&n=" + std::to_string(i),
                                       [this, i](const char*, std::size_t length) {
                                           received_[i] += static_cast<std::int64_t>(length);
                                       });
                } catch (const vidmora::HttpError&) {
                    // the stop at the end of the run
                }
            });
        }
    }

    Counts counts() const {
        Counts counts;
        for (int i = 0; i < kTransfers; ++i) {
            counts.bytes[i] = received_[i].load();
        }
        return counts;
    }

private:
    std::array<std::atomic<std::int64_t>, kTransfers> received_{};
    int first_ = 0; // the addresses that name the two downloads to the limiter
    int second_ = 0;
    std::vector<std::jthread> running_; // stopped and joined first on destruction
};

double MiBPerSecond(std::int64_t bytes, double seconds) {
    return static_cast<double>(bytes) / static_cast<double>(kMiB) / seconds;
}

} // namespace

int main() {
    try {
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3) {
            std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        }
        vidmora::test::DemoSite site;
        const std::string url = site.httpBase() + "/big.bin?bytes=" + std::to_string(kFileBytes);
        const auto limiter = std::make_shared<vidmora::BandwidthLimiter>(kFirstLimit);
        Transfers transfers(url, limiter);

        // The first half second lets the connections settle; then four seconds are measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Counts first = transfers.counts();
        const auto firstAt = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const Counts second = transfers.counts();
        const double firstSeconds = std::chrono::duration<double>(Clock::now() - firstAt).count();
        const double together = MiBPerSecond(second.total() - first.total(), firstSeconds);
        std::printf("2 downloads (3 connections and 1) sharing %lld MiB/s for %.1f s: %.2f "
                    "MiB/s together, %.1f%% of the limit (wanted 90%% to 110%%)\n",
                    static_cast<long long>(kFirstLimit / kMiB), firstSeconds, together,
                    100.0 * together / static_cast<double>(kFirstLimit / kMiB));
        const double firstShare = static_cast<double>(second.first() - first.first()) /
                                  static_cast<double>(second.total() - first.total());
        std::printf("  shares: %.1f%% for the download over 3 connections, %.1f%% for the one "
                    "over 1 (wanted 50%% each)\n",
                    100.0 * firstShare, 100.0 * (1 - firstShare));

        // Halved in flight: the rate of the first second after the change, and of the three
        // after that.
        limiter->setRate(kSecondLimit);
        const auto changedAt = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Counts third = transfers.counts();
        const double changeSeconds =
            std::chrono::duration<double>(Clock::now() - changedAt).count();
        const auto thirdAt = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const Counts fourth = transfers.counts();
        const double afterSeconds = std::chrono::duration<double>(Clock::now() - thirdAt).count();
        const double after = MiBPerSecond(fourth.total() - third.total(), afterSeconds);
        std::printf("limit changed to %lld MiB/s in flight: %.2f MiB/s in the first second, then "
                    "%.2f MiB/s over %.1f s, %.1f%% of the new limit\n",
                    static_cast<long long>(kSecondLimit / kMiB),
                    MiBPerSecond(third.total() - second.total(), changeSeconds), after,
                    afterSeconds, 100.0 * after / static_cast<double>(kSecondLimit / kMiB));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_speed_limit: %s\n", error.what());
        return 1;
    }
    return 0;
}
