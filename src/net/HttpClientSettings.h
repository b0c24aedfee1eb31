#pragma once

#include "net/ProxySettings.h"

#include <string>
#include <utility>

namespace vidmora {

// How a client of the grabber, the download job or the HLS fetcher talks to servers. The
// caller's value carries the proxy and the trust anchors; each request copies it and sets
// its own user agent and Referer.
struct HttpClientSettings {
    std::string userAgent; // empty: none sent
    std::string referer;   // empty: none sent
    ProxySettings proxy;
    std::string caFile; // extra trust anchors (PEM) beside the system's; empty: none

    // A copy for one request, with its own user agent and Referer (empty: none).
    HttpClientSettings forRequest(std::string requestUserAgent, std::string requestReferer) const {
        HttpClientSettings settings = *this;
        settings.userAgent = std::move(requestUserAgent);
        settings.referer = std::move(requestReferer);
        return settings;
    }
};

} // namespace vidmora
