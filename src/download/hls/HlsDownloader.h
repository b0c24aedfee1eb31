#pragma once

#include "download/RetryPolicy.h"
#include "download/hls/HlsDownloadPlan.h"
#include "intake/HlsHeld.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace vidmora {

// Attempt `attempt` of a playlist, key or segment failed for `reason` (which names the
// resource); the next follows after `pause`.
using HlsRetrying =
    std::function<void(int attempt, const std::string& reason, std::chrono::milliseconds pause)>;

// How an HLS stream is fetched; a copy travels with each download.
struct HlsOptions {
    int concurrency = 4;  // segments fetched at once (each by its own HTTP client)
    std::stop_token stop; // a stop aborts every transfer in flight
    RetryPolicy retry;    // when a failed request is made again, and when the run gives up
    // Told of each request that is made again, on the thread that called the download.
    HlsRetrying retrying;
};

// Fired on the calling thread after each piece is written, and once before the first when
// pieces are kept from an earlier run: what `out` holds so far (the kept pieces included),
// the media segments among it and their total.
using HlsProgress =
    std::function<void(const HlsHeld& written, int segmentsDone, int segmentsTotal)>;

// The pieces of a stream as its media playlist lists them, and the digest that tells that
// playlist (its segments, ranges, keys and maps) from any other.
struct HlsStreamPlan {
    std::vector<HlsPiece> pieces;
    std::string digest;
};

// Fetches the media playlist at `mediaPlaylistUrl` and plans its pieces; a master playlist
// is followed to its first variant once. Throws HttpError with aborted() == true when
// stopped; HlsError with a readable message for a stream that is refused (live, SAMPLE-AES
// or other encryption, a master playlist where a media playlist is expected) or a playlist
// that cannot be fetched.
HlsStreamPlan PlanHlsStream(const std::string& mediaPlaylistUrl, const HttpClientSettings& client,
                            const HlsOptions& options);

// Writes the pieces of `plan` after the `held` ones (which `out` already holds, and ends
// with) into `out`: the init sections (fMP4) and the decrypted segments in playlist order.
// Every request is made with `client`. Returns only when the whole stream is written.
// Throws HttpError with aborted() == true when stopped; HlsError when a key or segment
// cannot be fetched or decrypted; std::system_error when `out` cannot be written. `out` then
// holds the pieces that the last progress call counted, whole.
void WriteHlsStream(const HlsStreamPlan& plan, const HlsHeld& held, std::FILE* out,
                    const HttpClientSettings& client, const HlsOptions& options,
                    const HlsProgress& progress);

// The whole stream from its media playlist: PlanHlsStream, then WriteHlsStream from the
// first piece.
void DownloadHlsStream(const std::string& mediaPlaylistUrl, std::FILE* out,
                       const HttpClientSettings& client, const HlsOptions& options,
                       const HlsProgress& progress);

} // namespace vidmora
