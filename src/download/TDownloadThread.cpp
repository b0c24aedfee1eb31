#include "download/TDownloadThread.h"

#include "download/DownloadReferer.h"
#include "download/FinishingStage.h"
#include "download/TempFile.h"
#include "download/ThreadPriority.h"
#include "download/hls/HlsDownloader.h"
#include "net/ConfigureHttpClient.h"
#include "text/ShowableText.h"

#include <exception>
#include <utility>

namespace vidmora {

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr const char* kFailedText = "Failed";

} // namespace

TDownloadThread::TDownloadThread(TItem item, DownloadSink& sink, HttpClientSettings client)
    : item_(std::move(item)), sink_(sink), client_(std::move(client)), progress_(item_.size) {}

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
    item_.status = kStatusDownloading;
    item_.error.clear();
    progress_ = DownloadProgress(item_.size);
    received_ = 0;
    // A new run starts from "0%" whatever the last one left in the row ("Failed" too).
    DownloadEvent begin;
    begin.status = kStatusDownloading;
    begin.error = "";
    begin.progressText = "0%";
    post(std::move(begin));

    try {
        if (item_.size == kSizePlaylist) {
            receive(stop, [&](std::FILE* file) { fetchPlaylist(file, stop); });
        } else {
            receive(stop, [&](std::FILE* file) { fetchStream(file, stop); });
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
    if (auto text = progress_.show("0%")) {
        DownloadEvent event;
        event.progressText = std::move(text);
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

void TDownloadThread::receive(std::stop_token stop, const std::function<void(std::FILE*)>& fetch) {
    TempFile file(item_.saveto);
    item_.filenamet = file.name();
    DownloadEvent named;
    named.filenamet = item_.filenamet;
    post(std::move(named));
    try {
        fetch(file.file());
        file.close();
    } catch (...) {
        // A failed transfer leaves nothing usable: no later run resumes it and no entry
        // refers to it, so the partial file goes. A stopped run keeps what arrived (it
        // may be watched as far as it goes); an empty file is no use to anyone.
        if (!stop.stop_requested() || received_ == 0) {
            file.remove();
        }
        throw;
    }
    if (observer_) {
        observer_(received_, progress_.totalSize(), true);
    }
}

void TDownloadThread::fetchStream(std::FILE* file, std::stop_token stop) {
    HttpClient client;
    configure(client, std::move(stop));
    client.getToFile(item_.url, file);
}

void TDownloadThread::fetchPlaylist(std::FILE* file, std::stop_token stop) {
    HlsOptions options;
    options.stop = std::move(stop);
    // The playlist, key and segment requests carry no Referer.
    DownloadHlsStream(item_.url, file, client_.forRequest(kUserAgent, ""), options,
                      [this](std::int64_t bytes, int segmentsDone, int segmentsTotal) {
                          on_segment(bytes, segmentsDone, segmentsTotal);
                      });
}

void TDownloadThread::configure(HttpClient& client, std::stop_token stop) {
    ConfigureHttpClient(client,
                        client_.forRequest(kUserAgent, DownloadReferer(item_.server, item_.url)));
    client.setStopToken(std::move(stop));
    client.onWorkBegin = [this](std::int64_t announced) { on_work_begin(announced); };
    client.onWork = [this](std::int64_t received) { on_work(received); };
    if (!item_.idcookiemanager.empty()) {
        client.addCookies(item_.idcookiemanager);
    }
}

void TDownloadThread::on_work_begin(std::int64_t announced) {
    progress_.begin(announced);
    received_ = 0;
}

void TDownloadThread::on_work(std::int64_t received) {
    // An event that brings no new bytes is no step of the transfer.
    if (received == received_) {
        return;
    }
    received_ = received;
    if (observer_) {
        observer_(received, progress_.totalSize(), false);
    }
    DownloadProgress::Texts texts = progress_.work(received);
    if (texts.empty()) {
        return;
    }
    DownloadEvent event;
    event.progressText = std::move(texts.progressText);
    event.sizeText = std::move(texts.sizeText);
    post(std::move(event));
}

void TDownloadThread::on_segment(std::int64_t bytes, int segmentsDone, int segmentsTotal) {
    received_ = bytes;
    if (observer_) {
        observer_(bytes, -1, false);
    }
    DownloadProgress::Texts texts = progress_.segment(bytes, segmentsDone, segmentsTotal);
    if (texts.empty()) {
        return;
    }
    DownloadEvent event;
    event.progressText = std::move(texts.progressText);
    event.sizeText = std::move(texts.sizeText);
    post(std::move(event));
}

void TDownloadThread::endDone() {
    item_.status = kStatusDone;
    DownloadEvent event;
    event.status = kStatusDone;
    event.progressText = "100%";
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::endStopped() {
    item_.status = kStatusReady;
    DownloadEvent event;
    event.status = kStatusReady;
    event.progressText = "0%";
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::endFailed(const std::string& message) {
    item_.status = kStatusReady;
    // The message may quote a server or the converter.
    item_.error = message.empty() ? std::string("Download failed") : ShowableText(message);
    DownloadEvent event;
    event.status = kStatusReady;
    event.progressText = kFailedText;
    event.error = item_.error;
    event.enableButtons = true;
    event.finished = true;
    post(std::move(event));
}

void TDownloadThread::post(DownloadEvent event) {
    event.key = item_.thread_id;
    sink_.post(std::move(event));
}

} // namespace vidmora
