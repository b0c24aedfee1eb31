#pragma once

#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <string>

namespace vidmora {

// How an HLS stream is fetched; a copy travels with each download.
struct HlsOptions {
    int concurrency = 4;  // segments fetched at once (each by its own HTTP client)
    std::stop_token stop; // a stop aborts every transfer in flight
};

// Fired on the calling thread after each segment is written: the bytes written to `out` so
// far (init sections included), the media segments written and their total.
using HlsProgress =
    std::function<void(std::int64_t bytesWritten, int segmentsDone, int segmentsTotal)>;

// Downloads the HLS stream whose media playlist is at `mediaPlaylistUrl` into `out`: the
// init sections (fMP4) and the decrypted segments in playlist order. Every request is
// made with `client`. A master playlist is
// followed to its first variant once. Returns only when the whole stream is written.
// Throws HttpError with aborted() == true when stopped; HlsError with a readable message
// for a stream that is refused (live, SAMPLE-AES or other encryption, a master playlist
// where a media playlist is expected) or that fails (playlist, key or segment request,
// decryption, writing). `out` then holds an incomplete stream.
void DownloadHlsStream(const std::string& mediaPlaylistUrl, std::FILE* out,
                       const HttpClientSettings& client, const HlsOptions& options,
                       const HlsProgress& progress);

} // namespace vidmora
