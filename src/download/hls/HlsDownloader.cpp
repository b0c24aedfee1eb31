#include "download/hls/HlsDownloader.h"

#include "download/hls/HlsDownloadPlan.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsLimits.h"
#include "download/hls/HlsOrderedFetch.h"
#include "download/hls/HlsSegmentFetcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vidmora {
namespace {

HlsPlaylist FetchPlaylist(HlsSegmentFetcher& fetcher, const std::string& url) {
    const std::string text =
        fetcher.fetch(url, std::nullopt, "the playlist " + url, HlsLimits::kPlaylistBytes);
    // Addresses in a playlist are relative to where it really came from.
    return ParseHlsPlaylist(text, fetcher.effectiveUrl());
}

// The media playlist at `url`; a master playlist there is followed to its first variant,
// once.
HlsPlaylist FetchMediaPlaylist(const std::string& url, const HttpClientSettings& client,
                               const HlsOptions& options) {
    HlsSegmentFetcher fetcher(client, options.stop);
    HlsPlaylist playlist = FetchPlaylist(fetcher, url);
    if (!playlist.isMaster) {
        return playlist;
    }
    if (playlist.variants.empty()) {
        throw HlsError("the master playlist " + url + " lists no stream variant");
    }
    const std::string variant = playlist.variants.front();
    playlist = FetchPlaylist(fetcher, variant);
    if (playlist.isMaster) {
        throw HlsError("the stream variant " + variant +
                       " is a master playlist where a media playlist was expected");
    }
    return playlist;
}

void Write(std::FILE* out, const std::string& data) {
    if (std::fwrite(data.data(), 1, data.size(), out) != data.size()) {
        throw HlsError(std::string("cannot write the stream: ") + std::strerror(errno));
    }
}

} // namespace

void DownloadHlsStream(const std::string& mediaPlaylistUrl, std::FILE* out,
                       const HttpClientSettings& client, const HlsOptions& options,
                       const HlsProgress& progress) {
    if (out == nullptr) {
        throw HlsError("no file to write the stream into");
    }
    const std::vector<HlsPiece> pieces =
        PlanHlsPieces(FetchMediaPlaylist(mediaPlaylistUrl, client, options));
    const int segmentsTotal = static_cast<int>(
        std::count_if(pieces.begin(), pieces.end(), [](const auto& p) { return !p.initSection; }));
    std::int64_t bytesWritten = 0;
    int segmentsDone = 0;
    FetchHlsPiecesInOrder(pieces, client, options, [&](std::size_t index, const std::string& data) {
        Write(out, data);
        bytesWritten += static_cast<std::int64_t>(data.size());
        if (!pieces[index].initSection) {
            ++segmentsDone;
        }
        if (progress) {
            progress(bytesWritten, segmentsDone, segmentsTotal);
        }
    });
    if (std::fflush(out) != 0) {
        throw HlsError(std::string("cannot write the stream: ") + std::strerror(errno));
    }
}

} // namespace vidmora
