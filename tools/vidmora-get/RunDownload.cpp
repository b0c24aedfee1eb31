/*
 * Runs one download on a worker thread and drives it from the calling thread until the run ends.
 * The worker posts events to an EventQueue, and the loop takes them every 100 ms and hands them to
 * RunOwner. Its observer mirrors each event onto a copy of the entry, reports that copy to
 * `changed`, and prints messages and retried errors above the progress bar. Between batches the
 * loop runs queued calls, lets the display summarize and redraw, and turns a stop signal into a
 * single stop request.
 */
#include "RunDownload.h"

#include "EventQueue.h"
#include "ProgressDisplay.h"
#include "StopSignal.h"
#include "Terminal.h"
#include "download/ApplyDownloadEvent.h"
#include "download/RunOwner.h"
#include "download/TDownloadThread.h"
#include "download/convert/OutputFormat.h"

#include <chrono>
#include <cstdio>

namespace vidmora::get {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

} // namespace

DownloadOutcome RunDownload(const TItem& item, const GetOptions& options,
                            const std::function<void(const TItem&)>& changed) {
    EventQueue queue;
    ProgressDisplay display(stderr, IsTerminal(stderr) && !options.plainProgress,
                            HasConversion(item.format));
    // This runs on the worker's thread. The transfer observer writes straight into the display's
    // atomics from there.
    DownloadFunction download = [&display, &queue,
                                 &options](TItem entry, const HttpClientSettings& client,
                                           DownloadSink& sink, std::stop_token stop) {
        TDownloadThread worker(std::move(entry), sink, client);
        worker.setRetryPolicy(options.retry);
        worker.setConnections(options.connections);
        worker.setTransferObserver(
            [&display, &queue](std::int64_t received, std::int64_t announced, bool done) {
                display.transfer(received, announced, done);
                if (done) {
                    // The observer below ignores this empty event because its key is not the
                    // run's. It only cuts the loop's wait short, so the summary line prints
                    // without waiting out the poll interval.
                    queue.post(DownloadEvent{}); // wakes the loop to say so at once
                }
            });
        worker.Execute(std::move(stop));
    };
    // Calls that RunOwner posts are queued and executed on this thread by runCalls in the loop.
    RunOwner runs(
        queue, [&queue](std::function<void()> call) { queue.postCall(std::move(call)); }, download);

    // The entry as the run's events leave it, applied as the run applies them to its own copy.
    DownloadOutcome outcome;
    outcome.item = item;
    bool ended = false;
    runs.setObserver([&](const DownloadEvent& event) {
        if (event.key != outcome.item.thread_id) {
            return; // the wake-up call of the transfer observer
        }
        // Once set, ended stays set, and the loop finishes its current round before leaving.
        ended = ended || event.ended;
        ApplyDownloadEvent(outcome.item, event);
        if (changed) {
            changed(outcome.item);
        }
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
    });
    // Events reach the observer only through deliver in the loop below, so thread_id is set before
    // the first event is matched against it.
    outcome.item.thread_id = runs.start(item, options.client);

    while (!ended) {
        for (const DownloadEvent& event : queue.take(kPollInterval)) {
            runs.deliver(event);
        }
        queue.runCalls();
        display.summarize();
        // outcome.stopped makes sure the stop request is sent only once, however long the run
        // takes to end.
        if (StopSignalled() && !outcome.stopped) {
            outcome.stopped = true;
            runs.stop(outcome.item.thread_id);
        }
        // No redraw happens after the end, so the last messages are not drawn over before
        // clearLine.
        if (!ended) {
            display.refresh();
        }
    }
    display.clearLine();
    return outcome;
}

} // namespace vidmora::get
