#pragma once

#include "grab/GrabReporter.h"
#include "intake/TItem.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vidmora {

// Turns a video page of the primary site into a ready entry: title, stream address and
// size, high-quality address and size, view count. It works on a private copy of the
// entry, handed over whole when the run ends, so a grab that was given up can never
// write into the download list. `client` (proxy, trust anchors) applies to every request,
// the page request included; each request sets its own user agent and Referer.
class TVidmoraGrabThread {
public:
    TVidmoraGrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter);
    // Gives the run up (see Abort) and waits for its thread.
    ~TVidmoraGrabThread();
    TVidmoraGrabThread(const TVidmoraGrabThread&) = delete;
    TVidmoraGrabThread& operator=(const TVidmoraGrabThread&) = delete;

    // Called on the grabber's thread when the run is over, after GrabDone was set.
    std::function<void()> onFinished;

    // Runs Execute on a thread of its own.
    void Start();
    // The run itself, on the calling thread; a stop of `stop` gives it up as Abort() does,
    // as a stop of a download run ends that run.
    void Execute(std::stop_token stop = {});
    // Marks the grab terminated: no view count and no length are recorded. The request
    // in flight goes on.
    void Terminate();
    // Gives the grab up: marks it terminated, ends the request in flight at once and
    // shows no further messages.
    void Abort();

    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    // The filled entry; valid once Finished() is true. An empty title means the grab
    // failed and the entry is to be dropped.
    const TItem& Result() const { return entry_; }

    // Request headers of the run.
    static constexpr const char* kMediaUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/89.0.4389.114 Safari/537.36";
    static constexpr const char* kSizeUserAgent =
        "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:19.0) Gecko/20100101 Firefox/19.0";
    static constexpr const char* kHqSizeUserAgent =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
    static constexpr const char* kHqMediaUserAgent =
        "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
    static constexpr const char* kTitleSuffix = " - vidmora.com";
    static constexpr const char* kServerErrorText =
        "Server Error. Too many video views from your IP";

private:
    void run();
    void newClient(HttpClient& client, const HttpClientSettings& settings);
    std::string getOrReport(HttpClient& client, const std::string& url,
                            const HttpClient::BodyCap& cap, const char* code);
    void hlsBranch(const std::string& page, const std::vector<std::string>& qualities,
                   const std::string& mediaAddress, const std::string& mediaResponse);
    void jsonBranch(const std::string& mediaResponse);
    void report(const std::string& text);

    TItem entry_;
    HttpClientSettings client_;
    GrabReporter& reporter_;
    std::string link_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::stop_source stop_;
    std::jthread thread_;
};

} // namespace vidmora
