/*
 * Runs a list of links on a small pool of threads and tallies their outcomes. Each worker, the
 * calling thread included, takes the next index from a shared atomic counter. It runs that link
 * with its own copy of the options and adds the outcome to the summary under a mutex. exitStatus
 * then ranks the summary: stopped first, then failed, then not converted.
 */
#include "RunBatch.h"

#include "RunLink.h"
#include "StopSignal.h"
#include "text/ShowableText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace vidmora::get {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNotConverted = 3;
constexpr int kExitStopped = 130;

} // namespace

std::string BatchSummary::text() const {
    return std::to_string(done) + " done, " + std::to_string(failed) + " failed, " +
           std::to_string(notConverted) + " not converted";
}

int BatchSummary::exitStatus() const {
    if (stopped) {
        return kExitStopped;
    }
    if (failed > 0) {
        return kExitFailed;
    }
    return notConverted > 0 ? kExitNotConverted : kExitDone;
}

BatchSummary RunBatch(const std::vector<std::string>& links, const GetOptions& options) {
    BatchSummary summary;
    std::mutex mutex;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // next++ hands each index to exactly one worker. A worker stops when the indices run out
        // or a stop signal is seen; a link already running is left to RunLink to stop.
        for (std::size_t index = next++; index < links.size() && !StopSignalled(); index = next++) {
            std::fprintf(stderr, "Link %zu of %zu: %s\n", index + 1, links.size(),
                         ShowableText(links[index]).c_str());
            GetOptions one = options;
            one.link = links[index];
            const LinkOutcome outcome = RunLink(one);
            std::lock_guard lock(mutex);
            switch (outcome) {
            case LinkOutcome::Done:
                ++summary.done;
                break;
            case LinkOutcome::Failed:
                ++summary.failed;
                break;
            case LinkOutcome::NotConverted:
                ++summary.notConverted;
                break;
            case LinkOutcome::Stopped:
                summary.stopped = true;
                break;
            }
        }
    };
    // jobs is clamped to at least 1 and at most the number of links. Three links with jobs 8 give
    // 3 workers, and jobs 0 gives 1. An empty list gives 0, and work() then returns at once.
    const std::size_t workers =
        std::min(links.size(), static_cast<std::size_t>(std::max(options.jobs, 1)));
    {
        std::vector<std::jthread> running;
        // Counting starts at 1 because the calling thread itself is the first worker.
        for (std::size_t i = 1; i < workers; ++i) {
            running.emplace_back(work);
        }
        work();
    }
    // The jthreads join when the block above closes, so the summary is read only after every
    // worker has ended. A stop noticed between links records no Stopped outcome, hence the second
    // check.
    summary.stopped = summary.stopped || StopSignalled();
    return summary;
}

} // namespace vidmora::get
