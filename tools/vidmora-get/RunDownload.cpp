#include "RunDownload.h"

#include "EventQueue.h"
#include "ProgressDisplay.h"
#include "StopSignal.h"
#include "Terminal.h"
#include "download/TDownloadThread.h"
#include "download/convert/OutputFormat.h"

#include <chrono>
#include <cstdio>

namespace vidmora::get {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

} // namespace

DownloadOutcome RunDownload(const TItem& item, const GetOptions& options) {
    EventQueue queue;
    ProgressDisplay display(stderr, IsTerminal(stderr) && !options.plainProgress,
                            HasConversion(item.format));
    TDownloadThread worker(item, queue, options.client);
    worker.setRetryPolicy(options.retry);
    worker.setConnections(options.connections);
    worker.setTransferObserver(
        [&display, &queue](std::int64_t received, std::int64_t announced, bool done) {
            display.transfer(received, announced, done);
            if (done) {
                queue.post(DownloadEvent{}); // wakes the loop to say so at once
            }
        });
    worker.start();

    DownloadOutcome outcome;
    bool finished = false;
    while (!finished) {
        for (const DownloadEvent& event : queue.take(kPollInterval)) {
            if (event.message) {
                display.clearLine();
                std::fprintf(stderr, "%s\n", event.message->c_str());
            }
            // A failure that the run tries again: one line each, above the progress bar.
            if (event.error && !event.error->empty() && !event.finished) {
                display.clearLine();
                std::fprintf(stderr, "vidmora-get: %s\n", event.error->c_str());
            }
            if (event.progressText) {
                display.progressText(*event.progressText);
            }
            finished = finished || event.finished;
        }
        display.summarize();
        if (StopSignalled() && !outcome.stopped) {
            outcome.stopped = true;
            worker.stop();
        }
        if (!finished) {
            display.refresh();
        }
    }
    display.clearLine();
    worker.join();
    outcome.item = worker.item();
    return outcome;
}

} // namespace vidmora::get
