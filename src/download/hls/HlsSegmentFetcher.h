#pragma once

#include "download/hls/HlsPlaylist.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <optional>
#include <stop_token>
#include <string>

namespace vidmora {

class HlsKeyCache;
struct HlsPiece;

// Fetches the resources of one HLS stream over its own HTTP client, so one belongs to
// each thread of a download. Transient failures (no answer, a broken transfer, 408, 429
// and 5xx statuses) are retried up to kRetries times after a short pause; other statuses
// (404, 403, ...) say the resource is not there and fail at once. A stop aborts the
// transfer in flight and any pause.
class HlsSegmentFetcher {
public:
    static constexpr int kRetries = 3;

    HlsSegmentFetcher(const HttpClientSettings& client, std::stop_token stop);

    // The body of `uri`, or just `range` of it, of at most `maxBytes` (reading stops past
    // them). `what` names it in error messages. Throws HttpError (aborted) on a stop,
    // HlsError when it still fails or is too large.
    std::string fetch(const std::string& uri, const std::optional<HlsByteRange>& range,
                      const std::string& what, std::size_t maxBytes);
    // A piece ready to write: fetched and, when encrypted, decrypted.
    std::string fetchPiece(const HlsPiece& piece, HlsKeyCache& keys);
    // The address the last fetch ended at, after redirects.
    std::string effectiveUrl() const { return client_.effectiveUrl(); }

private:
    std::string fetchOnce(const std::string& uri, const std::optional<HlsByteRange>& range,
                          const HttpClient::BodyCap& cap);
    void pauseBeforeRetry(int attempt);

    HttpClient client_;
    std::stop_token stop_;
};

} // namespace vidmora
