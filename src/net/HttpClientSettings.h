#pragma once

#include "net/BandwidthLimiter.h"
#include "net/ProxySettings.h"

#include <chrono>
#include <memory>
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
    // How long a request may wait for a connection, and for the next byte once connected,
    // before it fails: a dead server must end as a failure, never as a request that runs for
    // ever. Zero: no limit.
    std::chrono::seconds stallTimeout{30};
    // The speed limit that all requests of the program share; null: none. Copies share it, so
    // a change of its rate reaches the transfers already running.
    std::shared_ptr<BandwidthLimiter> bandwidth;
    // The transfer whose share of the limit the requests draw from, so that a transfer over
    // several connections gets one share; null: each client its own.
    BandwidthLimiter::Share bandwidthShare = nullptr;

    // A copy for one request, with its own user agent and Referer (empty: none).
    HttpClientSettings forRequest(std::string requestUserAgent, std::string requestReferer) const {
        HttpClientSettings settings = *this;
        settings.userAgent = std::move(requestUserAgent);
        settings.referer = std::move(requestReferer);
        return settings;
    }
};

} // namespace vidmora
