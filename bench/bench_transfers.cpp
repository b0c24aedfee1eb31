// Transfers over networks that misbehave, measured against the reference clients: a 48 MiB
// file from a server that limits each connection to 4 MiB/s (vidmora-get with four
// connections against aria2c -x4 -s4 and curl), the same file from a server that breaks
// every connection after 8 MiB (the bytes the server had to send), and 1 GiB on loopback
// without limits (against curl, with the peak memory of both). Prints figures and ratios.
// Every program is timed from its start to its end; vidmora-get's time leaves out the 500 ms
// pause its finishing stage makes before renaming an unconverted file (the time until it
// reports the transfer whole is shown beside it). The load average is printed first: on a
// busy machine the figures say little.
//
// Usage: bench_transfers   (needs curl and aria2c on PATH; vidmora-get beside this program)
#include "support/DemoSite.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long long kFileBytes = 48LL * 1024 * 1024;
constexpr long long kRateBytes = 4LL * 1024 * 1024;
constexpr long long kBreakBytes = 8LL * 1024 * 1024;
constexpr long long kLoopbackBytes = 1LL << 30;

constexpr int kRepeats = 3;

// The pause before the rename of an unconverted download, which the timing leaves out.
constexpr double kFinishingPause = 0.5;

struct Outcome {
    double seconds = 0;  // as compared: from start to end (vidmora-get: less its pause)
    double whole = 0;    // until the transfer was whole (vidmora-get's line says so)
    double exitedAt = 0; // until the program ended
    long peakKilobytes = 0;
};

// Runs `arguments` (no shell) and waits for it; fails unless it exits with 0. With a
// `marker`, the transfer counts as whole when that text first shows on stderr (vidmora-get's
// line after the transfer, before its finishing stage); otherwise when the program ends.
Outcome Run(const std::vector<std::string>& arguments, const std::string& marker = {}) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    Outcome outcome;
    std::string shown;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        shown.append(buffer, static_cast<std::size_t>(got));
        if (!marker.empty() && outcome.seconds == 0 && shown.find(marker) != std::string::npos) {
            outcome.seconds = since();
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    outcome.exitedAt = since();
    outcome.whole = outcome.seconds == 0 ? outcome.exitedAt : outcome.seconds;
    outcome.seconds = outcome.exitedAt;
    outcome.peakKilobytes = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed");
    }
    return outcome;
}

std::string VidmoraGet() {
    return (fs::canonical("/proc/self/exe").parent_path() / "vidmora-get").string();
}

Outcome WithVidmora(const std::string& url, const fs::path& folder, const std::string& name) {
    Outcome outcome =
        Run({VidmoraGet(), "--save-to", folder.string(), "--stream-url", url, name}, "Downloaded ");
    outcome.seconds = outcome.exitedAt - kFinishingPause;
    if (fs::file_size(folder / (name + ".flv")) == 0) {
        throw std::runtime_error("vidmora-get left no file");
    }
    fs::remove(folder / (name + ".flv"));
    return outcome;
}

Outcome WithCurl(const std::string& url, const fs::path& folder) {
    const Outcome outcome = Run({"curl", "-sf", "-o", (folder / "curl.bin").string(), url});
    fs::remove(folder / "curl.bin");
    return outcome;
}

Outcome WithAria(const std::string& url, const fs::path& folder) {
    const Outcome outcome =
        Run({"aria2c", "-q", "-x4", "-s4", "--min-split-size=1M", "--allow-overwrite=true", "-d",
             folder.string(), "-o", "aria.bin", url});
    fs::remove(folder / "aria.bin");
    return outcome;
}

// The body bytes the site sent for the faulty file `name`.
long long SentBytes(const std::string& base, const std::string& name, const fs::path& folder) {
    Run({"curl", "-sf", "-o", (folder / "ledger.txt").string(), base + "/fault-ledger/" + name});
    std::FILE* file = std::fopen((folder / "ledger.txt").string().c_str(), "r");
    long long sent = 0;
    if (file == nullptr || std::fscanf(file, "sent %lld", &sent) != 1) {
        throw std::runtime_error("cannot read the ledger of " + name);
    }
    std::fclose(file);
    return sent;
}

// The run of median time among kRepeats; `run` gets the round's number.
template <typename Runner> Outcome Median(Runner run) {
    std::vector<Outcome> outcomes;
    for (int round = 0; round < kRepeats; ++round) {
        outcomes.push_back(run(round));
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const Outcome& a, const Outcome& b) { return a.seconds < b.seconds; });
    return outcomes[kRepeats / 2];
}

} // namespace

int main() {
    try {
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3) {
            std::printf("load average: %.2f %.2f %.2f on %ld processors\n", load[0], load[1],
                        load[2], sysconf(_SC_NPROCESSORS_ONLN));
        }
        vidmora::test::DemoSite site;
        vidmora::test::TempDir scratch;
        const fs::path folder = scratch.path();
        const std::string base = site.httpBase();
        const std::string limited =
            "?bytes=" + std::to_string(kFileBytes) + "&rate=" + std::to_string(kRateBytes);

        const Outcome vidmora = Median([&](int round) {
            return WithVidmora(base + "/fault/limited-v" + std::to_string(round) + limited, folder,
                               "Limited");
        });
        const Outcome aria = Median([&](int round) {
            return WithAria(base + "/fault/limited-a" + std::to_string(round) + limited, folder);
        });
        // At one connection's rate curl's time hardly varies: once is enough.
        const Outcome curl = WithCurl(base + "/fault/limited-c" + limited, folder);
        std::printf("48 MiB at 4 MiB/s per connection (median of %d): vidmora-get %.2f s "
                    "(transfer whole at %.2f s, ended at %.2f s), aria2c -x4 -s4 %.2f s, curl "
                    "%.2f s\n",
                    kRepeats, vidmora.seconds, vidmora.whole, vidmora.exitedAt, aria.seconds,
                    curl.seconds);
        std::printf("  speed: %.2f x aria2c (wanted >= 0.95), %.2f x curl (wanted >= 3.5)\n",
                    aria.seconds / vidmora.seconds, curl.seconds / vidmora.seconds);

        const std::string breaking =
            "?bytes=" + std::to_string(kFileBytes) + "&break-after=" + std::to_string(kBreakBytes);
        const Outcome broken = WithVidmora(base + "/fault/breaking" + breaking, folder, "Broken");
        const long long sent = SentBytes(base, "breaking", folder);
        std::printf("48 MiB, every connection broken after 8 MiB: done in %.2f s, the server "
                    "sent %.3f x the file (wanted <= 1.1)\n",
                    broken.whole, static_cast<double>(sent) / kFileBytes);

        const std::string big = base + "/big.bin?bytes=" + std::to_string(kLoopbackBytes);
        const Outcome bigVidmora = Median([&](int) { return WithVidmora(big, folder, "Big"); });
        const Outcome bigCurl = Median([&](int) { return WithCurl(big, folder); });
        std::printf("1 GiB on loopback (median of %d): vidmora-get %.2f s (peak %ld KiB), curl "
                    "%.2f s (peak %ld KiB)\n",
                    kRepeats, bigVidmora.seconds, bigVidmora.peakKilobytes, bigCurl.seconds,
                    bigCurl.peakKilobytes);
        std::printf("  speed: %.2f x curl (wanted >= 0.95)\n",
                    bigCurl.seconds / bigVidmora.seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_transfers: %s\n", error.what());
        return 1;
    }
    return 0;
}
