/*
 * Fetches each AES-128 key of a download at most once per address. The first caller for an address
 * puts a shared future in the map and fetches; every later caller for that address waits on the
 * same future.
 */
#include "download/hls/HlsKeyCache.h"

#include "download/hls/HlsError.h"
#include "download/hls/HlsLimits.h"
#include "download/hls/HlsSegmentFetcher.h"

#include <algorithm>

namespace vidmora {

HlsAesBlock HlsKeyCache::get(const std::string& uri, HlsSegmentFetcher& fetcher) {
    std::promise<HlsAesBlock> promise;
    std::shared_future<HlsAesBlock> result;
    bool mine = false;
    {
        std::lock_guard lock(mutex_);
        auto it = keys_.find(uri);
        if (it == keys_.end()) {
            result = promise.get_future().share();
            keys_.emplace(uri, result);
            mine = true;
        } else {
            result = it->second;
        }
    }
    // The fetch runs outside the lock so that callers for other keys are not held up. A failure is
    // stored in the future as well, so every waiter for this address rethrows it and the key is
    // not fetched again.
    if (mine) {
        try {
            const std::string body =
                fetcher.fetch(uri, std::nullopt, "the key " + uri, HlsLimits::kKeyBytes);
            // The fetch refuses answers longer than 16 bytes, so this catches the shorter ones.
            if (body.size() != 16) {
                throw HlsError("the key " + uri + " has " + std::to_string(body.size()) +
                               " bytes instead of 16");
            }
            HlsAesBlock key{};
            std::copy(body.begin(), body.end(), key.begin());
            promise.set_value(key);
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }
    return result.get();
}

} // namespace vidmora
