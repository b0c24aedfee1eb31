#pragma once

#include "download/DownloadEvent.h"
#include "download/DownloadProgress.h"
#include "download/EntryReporter.h"
#include "download/PartialFile.h"
#include "download/RetryPolicy.h"
#include "download/TempFile.h"
#include "download/hls/HlsDownloader.h"
#include "intake/TItem.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vidmora {

// Downloads one entry for one run: fetches its stream into a new temporary file in its
// save folder, runs the finishing stage (conversion and final names), and reports every
// change of the entry and its row to `sink` as DownloadEvents keyed by the entry's
// `thread_id`, which the caller sets to a key unique to this run. The last event of a
// run has `finished` set. The worker owns a private copy of the entry and touches no
// shared list.
//
// A direct stream survives broken connections: a failed attempt is made again after a pause
// and continues the bytes already held ("Retrying" in the row, the reason as its error), and
// a stopped or failed run keeps its temporary file and what the server said about it, so
// that the next run continues it. A playlist stream does the same segment by segment: a
// failed segment is fetched again after the same pauses, and the next run continues after
// the whole segments kept, as long as the playlist is the same.
//
// Outcomes: done (status 4, "100%"); stopped (status 1, the last percentage stays);
// failed (status 1, "Failed" and the reason in `error`), so that a failed transfer never
// looks like a download that is still running and Start is offered again.
class TDownloadThread {
public:
    // Told of the bytes of the transfer as they arrive (received, announced or -1) and
    // once more with `done` when the body is complete; for displays that show speed.
    // Runs on the worker's thread and must be cheap.
    using TransferObserver =
        std::function<void(std::int64_t received, std::int64_t announced, bool done)>;

    // `client` (proxy, trust anchors) applies to every request of the run; the run sets
    // the requests' own user agent and Referer.
    TDownloadThread(TItem item, DownloadSink& sink, HttpClientSettings client = {});
    // Asks a running worker to stop and waits for it.
    ~TDownloadThread();
    TDownloadThread(const TDownloadThread&) = delete;
    TDownloadThread& operator=(const TDownloadThread&) = delete;

    // The converter the finishing stage runs; by default the one beside the program.
    void setConverter(std::filesystem::path converter) { converter_ = std::move(converter); }
    void setTransferObserver(TransferObserver observer) { observer_ = std::move(observer); }
    void setRetryPolicy(RetryPolicy policy) { retry_ = policy; }
    // How many connections a large file of a server that serves ranges is fetched over
    // (1: a single stream).
    void setConnections(int connections) { connections_ = connections; }

    // Runs Execute on the worker's own thread.
    void start();
    // Asks the run to end; the transfer in flight is aborted at once. Any thread, also
    // before start().
    void stop();
    // Waits for the run to end.
    void join();

    std::uint32_t key() const { return item_.thread_id; }
    // The worker's copy of the entry as the run left it; read it only after join().
    const TItem& item() const { return item_; }

    // The run's body, at the lowest priority above idle; start() calls it on the worker's
    // thread. A caller with a thread of its own may call it there, with its stop token.
    void Execute(std::stop_token stop);

private:
    void on_work(std::int64_t received);

    void on_segment(const HlsHeld& written, int segmentsDone, int segmentsTotal);

    // Fetches a playlist stream: continues the whole pieces kept by an earlier run of the same
    // playlist, or starts it over in the temporary file. A stop or a failure keeps the whole
    // pieces written, for the next run to continue.
    void receivePlaylist(std::stop_token stop);
    // The temporary file for the playlist `plan`, holding the `kept` pieces (cut back to
    // them), or emptied when they are of another playlist; returns what it holds.
    HlsHeld openPlaylistFile(std::optional<TempFile>& file, const HlsStreamPlan& plan);
    void rememberHls(const HlsHeld& held);
    void on_segment_retry(int attempt, const std::string& reason, std::chrono::milliseconds pause);
    // Fetches a direct stream into the kept part, or into a new temporary file; a failure
    // keeps what arrived.
    void receiveStream(std::stop_token stop, std::optional<PartialFile> kept);
    void on_stream_begin(const PartialFile& partial);
    // Continues `kept` over one connection. Returns nothing once the file is whole, or the
    // part held when the stream proved slow and the rest should go over several connections
    // (only with `severalConnections`).
    std::optional<PartialFile> receiveSingle(TempFile& file, const PartialFile& kept,
                                             bool severalConnections, std::stop_token stop);
    // Fetches the ranges still missing over several connections; a run that ends early
    // leaves the map of the missing ranges in the entry. Throws ParallelTransfer::StartOver
    // when the file changed on the server.
    void receiveInParallel(TempFile& file, const PartialFile& partial, std::stop_token stop);
    // A new file: nothing is known of it yet.
    void forgetPartial();
    void rememberMissing(std::vector<ByteRange> missing);
    void on_retry(int attempt, const std::string& reason, std::chrono::milliseconds pause);
    // "Retrying" in the row, `reason` as the entry's error (its tool tip).
    void show_retrying(std::string reason);
    void configure(HttpClient& client, std::stop_token stop);
    void endDone();
    void endStopped();
    void endFailed(const std::string& message);
    void post(DownloadEvent event);

    TItem item_;
    DownloadSink& sink_;
    EntryReporter reporter_; // changes item_ only through the events it posts
    HttpClientSettings client_;
    std::optional<std::filesystem::path> converter_;
    TransferObserver observer_;
    RetryPolicy retry_;
    int connections_ = 4;
    DownloadProgress progress_;
    std::int64_t received_ = 0;
    std::int64_t offset_ = 0;  // bytes held before the transfer in flight began
    std::string shownPercent_; // the row's last percentage, which a stop leaves
    // Owned here rather than by the thread, so that a stop before start() holds too.
    std::stop_source stop_;
    std::jthread thread_;
};

} // namespace vidmora
