#pragma once

#include "download/RetryPolicy.h"
#include "download/hls/HlsDownloader.h"
#include "download/hls/HlsPlaylist.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <optional>
#include <stop_token>
#include <string>

namespace vidmora {

class HlsKeyCache;
class HlsResourceSizes;
struct HlsPiece;

// Fetches the resources of one HLS stream over its own HTTP client, so one belongs to
// each thread of a download. Failures that may pass (no answer, a broken transfer, 408, 429
// and 5xx statuses, a byte range answered with other bytes) are tried again after the
// pauses of the retry policy, each told to `retrying` on the fetcher's thread; the fetch
// gives up after the policy's fruitless attempts in a row. Other statuses (404, 403, ...)
// say the resource is not there and fail at once. A stop aborts the transfer in flight and
// any pause.
class HlsSegmentFetcher {
public:
    // Byte-range answers that each bring only part of a range (honestly) may take this
    // many requests for one range; more fail the attempt.
    static constexpr int kRangeAnswers = 64;

    // `sizes` are the full sizes that the download's byte-range answers gave, shared by its
    // fetchers.
    HlsSegmentFetcher(const HttpClientSettings& client, std::stop_token stop,
                      const RetryPolicy& policy, HlsRetrying retrying, HlsResourceSizes& sizes);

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
    std::string fetchRange(const std::string& uri, const HlsByteRange& range,
                           const HttpClient::BodyCap& cap);

    HttpClient client_;
    std::stop_token stop_;
    RetryPolicy policy_;
    HlsRetrying retrying_;
    HlsResourceSizes& sizes_;
};

} // namespace vidmora
