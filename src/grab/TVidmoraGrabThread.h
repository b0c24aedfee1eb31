#pragma once

#include "grab/GrabThread.h"

#include <string>
#include <vector>

namespace vidmora {

// Turns a video page of the primary site into a ready entry: title, stream address and
// size, high-quality address and size, view count. `client` (proxy, trust anchors)
// applies to every request, the page request included; each request sets its own user
// agent and Referer.
class TVidmoraGrabThread : public GrabThread {
public:
    TVidmoraGrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter);
    // Gives the run up (see Abort) and waits for its thread.
    ~TVidmoraGrabThread() override;
    TVidmoraGrabThread(const TVidmoraGrabThread&) = delete;
    TVidmoraGrabThread& operator=(const TVidmoraGrabThread&) = delete;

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
    void run() override;
    std::string getOrReport(HttpClient& client, const std::string& url,
                            const HttpClient::BodyCap& cap, const char* code);
    void hlsBranch(const std::string& page, const std::vector<std::string>& qualities,
                   const std::string& mediaAddress, const std::string& mediaResponse);
    void jsonBranch(const std::string& mediaResponse);

    std::string link_;
};

} // namespace vidmora
