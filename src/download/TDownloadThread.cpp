#include "download/TDownloadThread.h"

#include "download/DownloadReferer.h"
#include "download/FinishingStage.h"
#include "download/KeptPart.h"
#include "download/ParallelTransfer.h"
#include "download/QuotedReason.h"
#include "download/ResumingTransfer.h"
#include "download/ThreadPriority.h"
#include "download/convert/OutputFormat.h"
#include "download/hls/HlsDownloader.h"
#include "download/hls/HlsKeptPart.h"
#include "intake/PartName.h"
#include "net/ConfigureHttpClient.h"
#include "text/ShowableText.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace vidmora {

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr const char* kRetryingText = "Retrying";
// Below this size a second connection gains less than it costs to open.
constexpr std::int64_t kParallelFrom = 8 * 1024 * 1024;

// How long a single connection runs before its speed is judged, and the speed below which
// more connections are opened. The trial lasts twice as long as the server took to answer
// (a near server's rate shows at once; a far one's grows over a few round trips first),
// within these bounds.
constexpr auto kShortestTrial = std::chrono::milliseconds(50);
constexpr auto kLongestTrial = std::chrono::milliseconds(250);
constexpr double kSlowBytesPerSecond = 32.0 * 1024 * 1024;
// How often a transfer over several connections tells the entry which ranges are missing: a
// killed program fetches again what arrived since.
constexpr auto kMapInterval = std::chrono::milliseconds(250);

// Thrown from a slow stream when the rest of the file goes over several connections.
struct GoParallel {};

// A kept part that holds every byte of the file, as the server sized it.
bool IsWhole(const std::optional<PartialFile>& kept) {
    return kept && kept->missing.empty() && kept->total > 0 && kept->held == kept->total;
}

} // namespace

TDownloadThread::TDownloadThread(TItem item, DownloadSink& sink, HttpClientSettings client)
    : item_(std::move(item)), sink_(sink), reporter_(item_, sink), client_(std::move(client)),
      progress_(item_.size) {
    // All connections of this download, ranges and playlist segments alike, draw on one
    // share of the speed limit.
    client_.bandwidthShare = this;
}

TDownloadThread::~TDownloadThread() {
    stop();
    join();
}

void TDownloadThread::start() {
    thread_ = std::jthread([this] { Execute(stop_.get_token()); });
}

void TDownloadThread::stop() {
    stop_.request_stop();
}

void TDownloadThread::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TDownloadThread::Execute(std::stop_token stop) {
    // Downloads and conversions give way to the user interface.
    LowerCurrentThreadPriority();
    received_ = 0;
    offset_ = 0;
    const std::optional<PartialFile> kept = KeptPart(item_);
    // A new run starts from "0%", or from the share of the file an earlier run left, whatever
    // the last run left in the row ("Failed" too).
    shownPercent_ = kept && kept->total > 0 ? PercentText(kept->held, kept->total) : "0%";
    progress_ = DownloadProgress(item_.size, shownPercent_);
    DownloadEvent begin;
    begin.status = kStatusDownloading;
    begin.error = "";
    begin.progressText = shownPercent_;
    post(std::move(begin));

    try {
        if (item_.size == kSizePlaylist) {
            receivePlaylist(stop);
        } else if (IsWhole(kept) && (item_.size < 0 || item_.size == kept->total)) {
            // An earlier run fetched it all and was stopped while finishing: it is only
            // finished again, not fetched again.
            if (observer_) {
                observer_(kept->held, kept->total, true);
            }
        } else {
            receiveStream(stop, kept);
        }
    } catch (const std::exception& error) {
        // A transfer aborted by the stop ends as stopped; anything else is a failure.
        if (stop.stop_requested()) {
            endStopped();
        } else {
            endFailed(error.what());
        }
        return;
    }

    if (stop.stop_requested()) {
        endStopped();
        return;
    }
    if (!item_.error.empty()) {
        // The transfer is whole: what an earlier attempt's failure said is over. The
        // finishing stage may leave a reason of its own (a conversion that failed).
        DownloadEvent recovered;
        recovered.error = "";
        post(std::move(recovered));
    }
    if (HasConversion(item_.format)) {
        // The conversion counts from 0 again; a download kept as it came stays at 100%.
        shownPercent_ = "0%";
        DownloadEvent event;
        event.progressText = progress_.show("0%");
        event.converting = true;
        post(std::move(event));
    }
    FinishResult result;
    try {
        result = converter_ ? RunFinishingStage(item_, stop, sink_, *converter_)
                            : RunFinishingStage(item_, stop, sink_);
    } catch (const std::exception& error) {
        result = {FinishResult::Outcome::Failed, error.what()};
    }
    if (result.outcome == FinishResult::Outcome::Failed) {
        endFailed(result.message);
    } else if (result.outcome == FinishResult::Outcome::Stopped || stop.stop_requested()) {
        endStopped();
    } else {
        endDone();
    }
}

void TDownloadThread::receiveStream(std::stop_token stop, std::optional<PartialFile> kept) {
    std::optional<TempFile> file;
    if (kept) {
        // A kept file longer than the bytes it holds in order is cut back to them, before it
        // is opened (an open file may not be resized everywhere): the single stream appends
        // at its end.
        std::error_code ignored;
        const auto path = std::filesystem::path(item_.saveto) / item_.filenamet;
        if (kept->missing.empty()) {
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kept->held), ignored);
            rememberMissing({}); // a map the file no longer fits is gone for good
        }
        file.emplace(item_.saveto, item_.filenamet);
    } else {
        file.emplace(item_.saveto, PartNames(item_.filename));
        DownloadEvent named;
        named.filenamet = file->name();
        post(std::move(named));
        forgetPartial();
    }
    PartialFile partial = kept.value_or(PartialFile{});
    // The size the stream was measured at holds the run to it, unless an earlier run learnt
    // the size from the stream itself.
    if (partial.total < 0 && item_.size > 0) {
        partial.total = item_.size;
    }
    // Once the server's ranges showed another version of the file, the rest of the run is
    // one stream from the start, which cannot mix two versions.
    bool severalConnections = connections_ > 1;
    try {
        while (true) {
            try {
                if (partial.missing.empty()) {
                    std::optional<PartialFile> slow =
                        receiveSingle(*file, partial, severalConnections, stop);
                    if (!slow) {
                        break;
                    }
                    partial = std::move(*slow);
                } else {
                    on_stream_begin(partial);
                }
                receiveInParallel(*file, partial, stop);
                break;
            } catch (const ParallelTransfer::StartOver& changed) {
                file->restart();
                partial = PartialFile{};
                severalConnections = false;
                forgetPartial();
                show_retrying(std::string(changed.what()) +
                              "; downloading it again from the start");
            } catch (const ParallelTransfer::OneConnection& disagreeing) {
                // The bytes held in order from the start stay; one stream fetches the rest.
                const std::int64_t inOrder = item_.partialMissing.empty()
                                                 ? partial.total
                                                 : item_.partialMissing.front().begin;
                file->keepFirst(inOrder);
                partial.held = inOrder;
                partial.missing.clear();
                severalConnections = false;
                rememberMissing({});
                show_retrying(std::string(disagreeing.what()) + "; going on over one connection");
            }
        }
        file->close();
    } catch (const HttpError&) {
        // What arrived stays for the next run to continue, after a stop or a failed transfer
        // alike; an empty file is no use to anyone.
        std::fflush(file->file());
        std::error_code error;
        if (std::filesystem::file_size(file->path(), error) == 0 || error) {
            file->remove();
        }
        throw;
    } catch (...) {
        // A file that cannot be written (a full disk) must not hold on to the space.
        file->remove();
        throw;
    }
    if (observer_) {
        const std::int64_t total = progress_.totalSize();
        observer_(total > 0 ? total : received_ + offset_, total, true);
    }
}

std::optional<PartialFile> TDownloadThread::receiveSingle(TempFile& file, const PartialFile& kept,
                                                          bool severalConnections,
                                                          std::stop_token stop) {
    ResumingTransfer transfer(item_.url, file, kept, retry_, stop);
    ResumingTransfer::Events events;
    auto asked = std::chrono::steady_clock::now();
    events.configure = [&](HttpClient& client) {
        configure(client, stop);
        asked = std::chrono::steady_clock::now();
    };
    events.retrying = [this](int attempt, const std::string& reason,
                             std::chrono::milliseconds pause) { on_retry(attempt, reason, pause); };
    // A connection that is slow once it has run a while (a server that limits each one) gets
    // company: the rest of the file goes over several. A fast one is left alone, as more
    // connections would only share the same pipe.
    PartialFile answered;
    auto began = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration trial = kLongestTrial;
    events.begin = [&](const PartialFile& partial) {
        on_stream_begin(partial);
        answered = partial;
        began = std::chrono::steady_clock::now();
        trial = std::clamp<std::chrono::steady_clock::duration>(2 * (began - asked), kShortestTrial,
                                                                kLongestTrial);
    };
    // Under a speed limit a stream that has half of it is held back by the limit, not by the
    // server: more connections would gain nothing.
    const std::int64_t limit = client_.bandwidth ? client_.bandwidth->rate() : 0;
    const double slow = limit > 0 ? std::min(kSlowBytesPerSecond, 0.5 * static_cast<double>(limit))
                                  : kSlowBytesPerSecond;
    events.progress = [&](std::int64_t held) {
        on_work(held - offset_);
        const auto elapsed = std::chrono::steady_clock::now() - began;
        if (severalConnections && answered.acceptsRanges && answered.total >= kParallelFrom &&
            answered.total - held >= kParallelFrom / 2 && elapsed >= trial &&
            static_cast<double>(held - offset_) <
                slow * std::chrono::duration<double>(elapsed).count()) {
            throw GoParallel{};
        }
    };
    try {
        transfer.run(events);
        return std::nullopt;
    } catch (const GoParallel&) {
        // The ranges are written beside the stream's buffer: it must be in the file first.
        if (std::fflush(file.file()) != 0) {
            throw std::system_error(std::error_code(errno, std::generic_category()),
                                    "Cannot write " + file.path().string());
        }
        return transfer.partial();
    }
}

void TDownloadThread::receiveInParallel(TempFile& file, const PartialFile& partial,
                                        std::stop_token stop) {
    ParallelTransfer parallel(item_.url, file.path(), partial, connections_, retry_, stop);
    ParallelTransfer::Events events;
    events.configure = [&](HttpClient& client) { configure(client, stop); };
    // The map follows the transfer about once a second (bytes are in the file before they
    // count as fetched), so that a program killed during it loses at most that much.
    auto mapped = std::chrono::steady_clock::now();
    events.progress = [this, &parallel, &mapped](std::int64_t held) {
        on_work(held - offset_);
        const auto now = std::chrono::steady_clock::now();
        if (now - mapped >= kMapInterval) {
            mapped = now;
            rememberMissing(parallel.missing());
        }
    };
    events.retrying = [this](int attempt, const std::string& reason,
                             std::chrono::milliseconds pause) { on_retry(attempt, reason, pause); };
    // Until the run says what it fetched, the entry holds the map as it stands now: a program
    // killed meanwhile continues from it instead of trusting a file with holes in it.
    rememberMissing(partial.missing.empty() && partial.total > partial.held
                        ? std::vector<ByteRange>{{partial.held, partial.total}}
                        : partial.missing);
    try {
        parallel.run(events);
    } catch (const ParallelTransfer::StartOver&) {
        throw;
    } catch (...) {
        // The entry keeps the map of the ranges still missing, so that the next run fetches
        // only those.
        rememberMissing(parallel.missing());
        throw;
    }
    rememberMissing({});
}

void TDownloadThread::forgetPartial() {
    DownloadEvent event;
    event.partial = std::make_pair(std::int64_t{-1}, std::string());
    event.missing = std::vector<ByteRange>();
    post(std::move(event));
}

void TDownloadThread::rememberMissing(std::vector<ByteRange> missing) {
    if (missing == item_.partialMissing) {
        return;
    }
    DownloadEvent event;
    event.missing = std::move(missing);
    post(std::move(event));
}

void TDownloadThread::on_stream_begin(const PartialFile& partial) {
    offset_ = partial.held;
    progress_.begin(partial.total);
    received_ = 0;
    if (partial.total != item_.partialTotal || partial.validator != item_.partialValidator) {
        DownloadEvent event;
        event.partial = std::make_pair(partial.total, partial.validator);
        post(std::move(event));
    }
}

void TDownloadThread::on_retry(int attempt, const std::string& reason,
                               std::chrono::milliseconds pause) {
    // A pause under a second (after an attempt that brought bytes) is told in tenths, so that
    // it does not read as a whole second.
    const auto tenths = (pause.count() + 99) / 100;
    const std::string wait =
        tenths < 10 ? "0." + std::to_string(tenths) : std::to_string((pause.count() + 999) / 1000);
    // Cleaned on its own too, so that a long reason is what gets cut, as far as may be.
    show_retrying("Attempt " + std::to_string(attempt) + " failed: " + QuotedReason(reason) +
                  "; trying again in " + wait + " s");
}

void TDownloadThread::show_retrying(std::string reason) {
    DownloadEvent event;
    event.progressText = kRetryingText;
    // The reason may quote a server; the row's tool tip and a terminal show it.
    event.error = ShowableText(reason);
    post(std::move(event));
}

void TDownloadThread::receivePlaylist(std::stop_token stop) {
    HlsOptions options;
    options.stop = stop;
    // Segments are fetched over as many connections as a direct stream may use.
    options.concurrency = connections_;
    options.retry = retry_;
    options.retrying = [this](int attempt, const std::string& reason,
                              std::chrono::milliseconds pause) {
        on_segment_retry(attempt, reason, pause);
    };
    // The playlist, key and segment requests carry no Referer.
    const HttpClientSettings client = client_.forRequest(kUserAgent, "");
    const HlsStreamPlan plan = PlanHlsStream(item_.url, client, options);
    std::optional<TempFile> file;
    const HlsHeld from = openPlaylistFile(file, plan);
    rememberHls(from);
    try {
        WriteHlsStream(plan, from, file->file(), client, options,
                       [this](const HlsHeld& written, int segmentsDone, int segmentsTotal) {
                           on_segment(written, segmentsDone, segmentsTotal);
                       });
        file->close();
    } catch (const std::system_error&) {
        // A file that cannot be written (a full disk) must not hold on to the space.
        file->remove();
        rememberHls({});
        throw;
    } catch (...) {
        // The whole pieces written stay for the next run, after a stop or a failure alike;
        // an empty file is no use to anyone.
        if (item_.hlsHeld.pieces == 0) {
            file->remove();
        }
        throw;
    }
    if (observer_) {
        observer_(received_, progress_.totalSize(), true);
    }
}

HlsHeld TDownloadThread::openPlaylistFile(std::optional<TempFile>& file,
                                          const HlsStreamPlan& plan) {
    const std::optional<HlsHeld> kept = HlsKeptPart(item_);
    std::error_code error;
    const auto path = std::filesystem::path(item_.saveto) / item_.filenamet;
    if (kept && kept->digest == plan.digest &&
        static_cast<std::size_t>(kept->pieces) <= plan.pieces.size()) {
        // Bytes past the whole pieces are a piece cut short: the stream goes on after the last
        // whole one. The file is cut before it is opened (an open file may not be resized
        // everywhere).
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kept->bytes), error);
        if (!error) {
            file.emplace(item_.saveto, item_.filenamet);
            return *kept;
        }
    }
    if (!item_.filenamet.empty() && std::filesystem::is_regular_file(path, error)) {
        // Another playlist, or a file that no longer fits what was kept: the stream starts
        // over in the same file, so that no stale part is left behind.
        file.emplace(item_.saveto, item_.filenamet);
        file->restart();
    } else {
        file.emplace(item_.saveto, PartNames(item_.filename));
        DownloadEvent named;
        named.filenamet = file->name();
        post(std::move(named));
    }
    return HlsHeld{plan.digest, 0, 0};
}

void TDownloadThread::rememberHls(const HlsHeld& held) {
    if (held == item_.hlsHeld) {
        return;
    }
    DownloadEvent event;
    event.hlsHeld = held;
    post(std::move(event));
}

void TDownloadThread::on_segment_retry(int attempt, const std::string& reason,
                                       std::chrono::milliseconds pause) {
    // The row shows "Retrying" until the next percentage, which must then be shown again
    // even when it did not change.
    progress_.show(kRetryingText);
    // The reason may quote a server.
    on_retry(attempt, ShowableText(reason), pause);
}

void TDownloadThread::configure(HttpClient& client, std::stop_token stop) {
    ConfigureHttpClient(client,
                        client_.forRequest(kUserAgent, DownloadReferer(item_.server, item_.url)));
    client.setStopToken(std::move(stop));
    if (!item_.idcookiemanager.empty()) {
        client.addCookies(item_.idcookiemanager);
    }
}

void TDownloadThread::on_work(std::int64_t received) {
    // An event that brings no new bytes is no step of the transfer.
    if (received == received_) {
        return;
    }
    received_ = received;
    const std::int64_t held = offset_ + received;
    if (observer_) {
        observer_(held, progress_.totalSize(), false);
    }
    DownloadProgress::Texts texts = progress_.work(held);
    if (texts.empty()) {
        return;
    }
    if (texts.progressText) {
        shownPercent_ = *texts.progressText;
    }
    DownloadEvent event;
    event.progressText = std::move(texts.progressText);
    event.sizeText = std::move(texts.sizeText);
    post(std::move(event));
}

void TDownloadThread::on_segment(const HlsHeld& written, int segmentsDone, int segmentsTotal) {
    received_ = written.bytes;
    if (observer_) {
        observer_(written.bytes, -1, false);
    }
    DownloadProgress::Texts texts = progress_.segment(written.bytes, segmentsDone, segmentsTotal);
    DownloadEvent event;
    // What the file holds travels with the texts: the entry always knows the whole pieces
    // that a stop or a crash would leave.
    if (written != item_.hlsHeld) {
        event.hlsHeld = written;
    }
    if (texts.empty() && !event.hlsHeld) {
        return;
    }
    if (texts.progressText) {
        shownPercent_ = *texts.progressText;
    }
    event.progressText = std::move(texts.progressText);
    event.sizeText = std::move(texts.sizeText);
    post(std::move(event));
}

void TDownloadThread::endDone() {
    DownloadEvent event;
    event.status = kStatusDone;
    event.progressText = "100%";
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::endStopped() {
    DownloadEvent event;
    event.status = kStatusReady;
    event.error = "";
    event.progressText = shownPercent_;
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::endFailed(const std::string& message) {
    DownloadEvent event;
    event.status = kStatusReady;
    event.progressText = kFailedProgressText;
    // The message may quote a server or the converter.
    event.error = message.empty() ? std::string("Download failed") : ShowableText(message);
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::post(DownloadEvent event) {
    reporter_.post(std::move(event));
}

} // namespace vidmora
