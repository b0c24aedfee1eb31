#pragma once

#include "FaultLedger.h"
#include "HitCounter.h"
#include "HlsRenditions.h"
#include "MediaLibrary.h"
#include "PatternStream.h"
#include "RequestLog.h"
#include "SessionStore.h"
#include "SiteOptions.h"

#include <atomic>

namespace vidmora::demosite {

// What the HTTP and the HTTPS listener share.
struct SiteState {
    const SiteOptions& options;
    const MediaLibrary& media;
    const HlsRenditions& hls;
    SessionStore sessions{};
    PatternStream pattern{};
    HitCounter hits{};
    FaultLedger faultLedger{};
    RequestLog hlsRequests{}; // by video key: "FILE RANGE" for each file of its rendition
    std::atomic<unsigned long long> playlistFetches{0};
    std::atomic<bool> stopping{false}; // ends stalls when the site shuts down
};

} // namespace vidmora::demosite
