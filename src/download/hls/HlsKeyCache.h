#pragma once

#include "download/hls/HlsPlaylist.h"

#include <future>
#include <map>
#include <mutex>
#include <string>

namespace vidmora {

class HlsSegmentFetcher;

// The AES-128 keys of one download, each fetched once however many segments and threads
// need it. Thread-safe: the first thread to ask fetches, the others wait for its result
// (or its failure).
class HlsKeyCache {
public:
    HlsAesBlock get(const std::string& uri, HlsSegmentFetcher& fetcher);

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_future<HlsAesBlock>> keys_;
};

} // namespace vidmora
