#pragma once

#include "download/hls/HlsDownloadPlan.h"
#include "download/hls/HlsDownloader.h"

#include <functional>
#include <span>
#include <string>

namespace vidmora {

// Fetches the pieces of a stream with a few threads at once and hands them to `write`
// strictly in order, on the calling thread. A thread runs at most a small window ahead of
// the piece written last, so memory holds only a few pieces whatever the stream's length.
// A request that is made again is told to `options.retrying` on the calling thread too.
// The first failure stops every transfer in flight and is thrown here; a stop of
// `options.stop` throws HttpError with aborted() == true. Each thread makes its requests
// with a client of its own, set up from `client`.
void FetchHlsPiecesInOrder(
    std::span<const HlsPiece> pieces, const HttpClientSettings& client, const HlsOptions& options,
    const std::function<void(std::size_t index, const std::string& data)>& write);

} // namespace vidmora
