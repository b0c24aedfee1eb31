// Throughput of the download worker against curl, on the demo site's pattern stream over
// loopback: sixteen downloads at once, and one 1 GiB download through the whole worker
// path (progress events and finishing stage included), with the worker's peak memory.
//
//   bench_parallel_downloads [--parallel-mib N] [--single-mib N]
//
// Needs vidmora-demo-site beside it and curl on PATH. Prints figures and ratios.
#include "download/TDownloadThread.h"
#include "intake/TItem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kParallel = 16;

// Starts argv[0], found on PATH, with the other strings as its arguments. A stdoutFd of -1 leaves
// the child writing to the bench's own output; any other descriptor becomes its stdout. The
// pointer vector points into argv's strings, which outlive the call.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    return pid;
}

// Returns the exit code, or 128 plus the signal number for a child ended by a signal, as shells
// do; for example, SIGTERM (15) gives 143.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The demo site on a free port, for the life of the object.
class Site {
public:
    // The pipe is close-on-exec, so only the copy placed on the site's stdout reaches the child.
    // The parent closes its write end so that read returns 0 if the site exits. Each read waits up
    // to 120 s until the first whole line has arrived.
    explicit Site(const fs::path& program) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        pid_ = Spawn({program.string(), "--port", "0"}, fds[1]);
        close(fds[1]);
        std::string output;
        char buffer[256];
        while (output.find('\n') == std::string::npos) {
            pollfd item{fds[0], POLLIN, 0};
            const ssize_t got =
                poll(&item, 1, 120000) > 0 ? read(fds[0], buffer, sizeof buffer) : 0;
            if (got <= 0) {
                throw std::runtime_error("the demo site did not start");
            }
            output.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        // Skips the five characters of "http " and keeps the rest of the first line as the base
        // address.
        base_ = output.substr(5, output.find('\n') - 5); // "http http://127.0.0.1:PORT"
    }
    // SIGTERM and then a wait, so the site process is reaped before the bench goes on.
    ~Site() {
        kill(pid_, SIGTERM);
        Wait(pid_);
    }
    std::string big(std::uint64_t bytes) const {
        return base_ + "/big.bin?bytes=" + std::to_string(bytes);
    }

private:
    pid_t pid_ = -1;
    std::string base_;
};

// Counts the events, as a cheap stand-in for the list that shows them.
class CountingSink : public vidmora::DownloadSink {
public:
    // Only counts; the counter is atomic because one sink is shared by all the workers of a run.
    void post(vidmora::DownloadEvent event) override {
        (void)event;
        ++events;
    }
    std::atomic<long> events{0};
};

// Samples this process's resident memory while a run goes on.
class PeakMemory {
public:
    // base_ is declared first and thread_ last, so the starting resident size, peak_ and done_ all
    // exist before the sampling thread begins.
    PeakMemory() : base_(ResidentKiB()), thread_([this] { sample(); }) {}
    ~PeakMemory() { stopSampling(); }
    // Both accessors stop the sampler first, so the value is final. A peak below the start reads
    // as zero growth. Calling both, or calling either again, is harmless because the join happens
    // only once.
    long growthKiB() {
        stopSampling();
        return std::max(0L, peak_ - base_);
    }
    long peakKiB() {
        stopSampling();
        return peak_;
    }

private:
    static long ResidentKiB() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return 0;
    }
    // Samples every 5 ms, so a rise that lasts less than that can be missed.
    void sample() {
        while (!done_) {
            peak_ = std::max(peak_.load(), ResidentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void stopSampling() {
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    long base_;
    std::atomic<long> peak_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct WorkerTimes {
    double transfer = 0; // until the last body byte was written
    double run = 0;      // until the last run ended (finishing stage included)
};

// Downloads every address with one worker each, all at once.
WorkerTimes RunWorkers(const std::vector<std::string>& urls, std::uint64_t bytes,
                       const fs::path& folder, CountingSink& sink) {
    // The latest moment any worker reported the end of its transfer, as a count of Clock ticks
    // since Clock's epoch.
    std::atomic<std::int64_t> lastTransferEndNs{0};
    std::vector<std::unique_ptr<vidmora::TDownloadThread>> workers;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        vidmora::TItem item;
        item.thread_id = static_cast<std::uint32_t>(i + 1);
        item.url = urls[i];
        item.size = static_cast<std::int64_t>(bytes);
        item.saveto = folder.string();
        item.filename = "worker" + std::to_string(i);
        item.format = 0;
        workers.push_back(std::make_unique<vidmora::TDownloadThread>(item, sink));
        // The observer ignores progress calls and acts only when done is true. The
        // compare-exchange loop raises the stored time to now unless a later end is already there,
        // since several workers can finish at the same moment.
        workers.back()->setTransferObserver([&](std::int64_t, std::int64_t, bool done) {
            if (done) {
                const std::int64_t now = Clock::now().time_since_epoch().count();
                std::int64_t seen = lastTransferEndNs;
                while (now > seen && !lastTransferEndNs.compare_exchange_weak(seen, now)) {
                }
            }
        });
    }
    // Every worker is built before the clock starts and then started in a row, so construction is
    // not timed.
    const auto start = Clock::now();
    for (auto& worker : workers) {
        worker->start();
    }
    for (auto& worker : workers) {
        worker->join();
    }
    WorkerTimes times;
    times.run = Seconds(start);
    // The tick count is turned back into a time point with Clock's own duration type, so the unit
    // always matches whatever Clock counts in.
    times.transfer = std::chrono::duration<double>(
                         Clock::time_point(Clock::duration(lastTransferEndNs.load())) - start)
                         .count();
    // Status is checked only after every worker has been joined; the first failed worker in order
    // supplies the error that is thrown.
    for (auto& worker : workers) {
        if (worker->item().status != vidmora::kStatusDone) {
            throw std::runtime_error("worker failed: " + worker->item().error);
        }
    }
    return times;
}

// Every curl is started before any is waited for, so they run at once like the workers. -f makes
// an HTTP error a failed exit, and -s silences the progress meter. The time covers process start
// and exit.
double RunCurls(const std::vector<std::string>& urls, const fs::path& folder) {
    std::vector<pid_t> pids;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const fs::path out = folder / ("curl" + std::to_string(i) + ".bin");
        pids.push_back(Spawn({"curl", "-s", "-f", "-o", out.string(), urls[i]}, -1));
    }
    for (pid_t pid : pids) {
        if (Wait(pid) != 0) {
            throw std::runtime_error("curl failed");
        }
    }
    return Seconds(start);
}

// Empties the folder and lets the disk catch up, so that one run's write-back does not
// slow the next one down.
void ClearFolder(const fs::path& folder) {
    // Removes each entry of the folder; sync then flushes the dirty pages before the next run.
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove(entry.path());
    }
    ::sync();
}

// For example, 1024 MiB in 4 s gives 256 MiB/s.
double MiBps(std::uint64_t bytes, double seconds) {
    return static_cast<double>(bytes) / kMiB / seconds;
}

void PrintWorker(const char* name, std::uint64_t bytes, const WorkerTimes& times, long events) {
    std::printf("  %-8s transfer: %7.2f s  %8.1f MiB/s  (%ld events)\n", name, times.transfer,
                MiBps(bytes, times.transfer), events);
    std::printf("  %-8s whole run:%7.2f s  (finishing stage: 500 ms pause and rename)\n", name,
                times.run);
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t parallelMiB = 64;
    std::uint64_t singleMiB = 1024;
    // Options are read in pairs. An unknown option is skipped together with its value, and a last
    // option with no value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--parallel-mib") == 0) {
            parallelMiB = std::stoull(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--single-mib") == 0) {
            singleMiB = std::stoull(argv[i + 1]);
        }
    }
    try {
        // The demo site is looked for next to the bench executable, which is found through
        // /proc/self/exe.
        const fs::path binDir = fs::canonical("/proc/self/exe").parent_path();
        Site site(binDir / "vidmora-demo-site");
        const fs::path folder =
            fs::temp_directory_path() / ("vidmora-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);

        // Sixteen at once.
        const std::uint64_t each = parallelMiB * kMiB;
        std::vector<std::string> urls;
        for (int i = 0; i < kParallel; ++i) {
            // Each address asks for i more bytes than the one before, so the sixteen addresses all
            // differ.
            urls.push_back(site.big(each + static_cast<std::uint64_t>(i)));
        }
        const std::uint64_t total = each * kParallel;
        CountingSink sink;
        // Workers run first and curl then fetches the same addresses, with the folder emptied
        // after each, so neither run writes into the other's files.
        const WorkerTimes workers = RunWorkers(urls, each, folder, sink);
        ClearFolder(folder);
        const double curlSeconds = RunCurls(urls, folder);
        ClearFolder(folder);
        std::printf("%d parallel downloads of %llu MiB (%llu MiB in all)\n", kParallel,
                    static_cast<unsigned long long>(parallelMiB),
                    static_cast<unsigned long long>(total / kMiB));
        PrintWorker("workers", total, workers, sink.events);
        std::printf("  curl:              %7.2f s  %8.1f MiB/s\n", curlSeconds,
                    MiBps(total, curlSeconds));
        // Both runs move the same bytes, so the time ratio is the throughput ratio; curl at 10 s
        // and the workers at 8 s give 1.25, with the workers faster.
        std::printf("  ratio workers/curl throughput (transfer): %.2f\n",
                    curlSeconds / workers.transfer);

        // One large download through the whole worker path, and one an eighth of its size
        // to show that the worker's memory does not grow with the file.
        for (const std::uint64_t mib : {singleMiB / 8, singleMiB}) {
            // With the default of 1024 this runs 128 MiB first and then 1024 MiB.
            const std::uint64_t single = mib * kMiB;
            const std::vector<std::string> one{site.big(single)};
            CountingSink singleSink;
            WorkerTimes worker;
            long growth = 0;
            long peak = 0;
            {
                // The sampler starts before the workers exist, so its base is the resident size
                // before the run. Its block ends before the folder is cleared and curl runs, so
                // only the worker run is sampled.
                PeakMemory memory;
                worker = RunWorkers(one, single, folder, singleSink);
                growth = memory.growthKiB();
                peak = memory.peakKiB();
            }
            ClearFolder(folder);
            const double curl = RunCurls(one, folder);
            ClearFolder(folder);
            std::printf("one download of %llu MiB\n", static_cast<unsigned long long>(mib));
            PrintWorker("worker", single, worker, singleSink.events);
            std::printf("  curl:              %7.2f s  %8.1f MiB/s\n", curl, MiBps(single, curl));
            std::printf("  ratio worker/curl throughput (transfer): %.2f\n",
                        curl / worker.transfer);
            std::printf("  worker peak memory: resident %ld KiB at most, %ld KiB above the start\n",
                        peak, growth);
        }
        // Reached only when every run succeeded.
        fs::remove_all(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_parallel_downloads: %s\n", error.what());
        return 1;
    }
    return 0;
}
