/*
 * Downloads an HLS stream into an open file. PlanHlsStream fetches the playlist, follows a master
 * playlist to its first variant once, and turns the media playlist into pieces plus a digest.
 * WriteHlsStream then skips the pieces a held position says are already written, fetches the rest,
 * and appends each one to the file, reporting progress after every write. DownloadHlsStream chains
 * the two steps for a run that starts from nothing.
 */
#include "download/hls/HlsDownloader.h"

#include "download/hls/HlsError.h"
#include "download/hls/HlsLimits.h"
#include "download/hls/HlsOrderedFetch.h"
#include "download/hls/HlsPlanDigest.h"
#include "download/hls/HlsResourceSizes.h"
#include "download/hls/HlsSegmentFetcher.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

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
    HlsResourceSizes sizes;
    // The same fetcher serves both the master playlist and its variant.
    HlsSegmentFetcher fetcher(client, options.stop, options.retry, options.retrying, sizes);
    HlsPlaylist playlist = FetchPlaylist(fetcher, url);
    if (!playlist.isMaster) {
        return playlist;
    }
    if (playlist.variants.empty()) {
        throw HlsError("the master playlist " + url + " lists no stream variant");
    }
    const std::string variant = playlist.variants.front();
    playlist = FetchPlaylist(fetcher, variant);
    // Only one master level is followed, so a variant that is itself a master playlist is refused.
    if (playlist.isMaster) {
        throw HlsError("the stream variant " + variant +
                       " is a master playlist where a media playlist was expected");
    }
    return playlist;
}

void Write(std::FILE* out, const std::string& data) {
    // Each piece is flushed as soon as it is written, so a write failure (a full disk, say) is
    // reported at that piece, with errno as the reason.
    if (std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::fflush(out) != 0) {
        throw std::system_error(std::error_code(errno, std::generic_category()),
                                "Cannot write the stream");
    }
}

int SegmentsIn(std::vector<HlsPiece>::const_iterator begin,
               std::vector<HlsPiece>::const_iterator end) {
    return static_cast<int>(
        std::count_if(begin, end, [](const auto& p) { return !p.initSection; }));
}

} // namespace

HlsStreamPlan PlanHlsStream(const std::string& mediaPlaylistUrl, const HttpClientSettings& client,
                            const HlsOptions& options) {
    HlsStreamPlan plan;
    plan.pieces = PlanHlsPieces(FetchMediaPlaylist(mediaPlaylistUrl, client, options));
    // The digest travels with the pieces and is copied into every held position this plan reports.
    plan.digest = HlsPlanDigest(plan.pieces);
    return plan;
}

void WriteHlsStream(const HlsStreamPlan& plan, const HlsHeld& held, std::FILE* out,
                    const HttpClientSettings& client, const HlsOptions& options,
                    const HlsProgress& progress) {
    if (out == nullptr) {
        throw HlsError("no file to write the stream into");
    }
    // held.pieces is clamped into [0, size]. For example, with 10 pieces, 12 becomes 10 and -3
    // becomes 0.
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(held.pieces, 0)), plan.pieces.size());
    const auto begin = plan.pieces.begin() + static_cast<std::ptrdiff_t>(first);
    const std::span<const HlsPiece> rest(begin, plan.pieces.end());
    const int segmentsTotal = SegmentsIn(plan.pieces.begin(), plan.pieces.end());
    int segmentsDone = SegmentsIn(plan.pieces.begin(), begin);
    // Bytes carry over only when resuming, so a fresh start counts from 0 whatever held.bytes
    // says.
    HlsHeld written{plan.digest, static_cast<std::int32_t>(first), first > 0 ? held.bytes : 0};
    // On resume, progress is reported once before any fetch, so the caller sees the skipped
    // segments counted at once.
    if (first > 0 && progress) {
        progress(written, segmentsDone, segmentsTotal);
    }
    // The callback's index counts within `rest`, not within the whole plan, and is used that way
    // here.
    FetchHlsPiecesInOrder(rest, client, options, [&](std::size_t index, const std::string& data) {
        Write(out, data);
        written.bytes += static_cast<std::int64_t>(data.size());
        ++written.pieces;
        // Init sections advance `written.pieces` but not the segment count. For example, an init
        // section plus 4 segments gives segmentsTotal 4.
        if (!rest[index].initSection) {
            ++segmentsDone;
        }
        if (progress) {
            progress(written, segmentsDone, segmentsTotal);
        }
    });
}

void DownloadHlsStream(const std::string& mediaPlaylistUrl, std::FILE* out,
                       const HttpClientSettings& client, const HlsOptions& options,
                       const HlsProgress& progress) {
    // The plan is built fresh and writing starts from a default HlsHeld.
    WriteHlsStream(PlanHlsStream(mediaPlaylistUrl, client, options), {}, out, client, options,
                   progress);
}

} // namespace vidmora
