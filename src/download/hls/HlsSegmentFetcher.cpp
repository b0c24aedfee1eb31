#include "download/hls/HlsSegmentFetcher.h"

#include "download/SleepUnlessStopped.h"
#include "download/hls/HlsDecryptor.h"
#include "download/hls/HlsDownloadPlan.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsKeyCache.h"
#include "download/hls/HlsLimits.h"
#include "net/ConfigureHttpClient.h"

#include <chrono>

namespace vidmora {
namespace {

// 0 stands for a failure before any status arrived (refused connection, reset, time-out),
// or for a body cut short after a good status.
bool IsTransient(long status) {
    return status < 400 || status == 408 || status == 429 || status >= 500;
}

} // namespace

HlsSegmentFetcher::HlsSegmentFetcher(const HttpClientSettings& client, std::stop_token stop)
    : stop_(stop) {
    ConfigureHttpClient(client_, client);
    client_.setStopToken(stop);
}

std::string HlsSegmentFetcher::fetch(const std::string& uri,
                                     const std::optional<HlsByteRange>& range,
                                     const std::string& what, std::size_t maxBytes) {
    const HttpClient::BodyCap cap{maxBytes, what};
    for (int attempt = 0;; ++attempt) {
        try {
            return fetchOnce(uri, range, cap);
        } catch (const HttpBodyTooLarge& error) {
            throw HlsError(error.what());
        } catch (const HttpError& error) {
            if (error.aborted()) {
                throw;
            }
            if (attempt == kRetries || !IsTransient(client_.lastStatus())) {
                throw HlsError(
                    "cannot fetch " + what + ": " + error.what() +
                    (attempt > 0 ? " (after " + std::to_string(attempt + 1) + " attempts)" : ""));
            }
        }
        pauseBeforeRetry(attempt);
    }
}

std::string HlsSegmentFetcher::fetchOnce(const std::string& uri,
                                         const std::optional<HlsByteRange>& range,
                                         const HttpClient::BodyCap& cap) {
    if (!range) {
        return client_.get(uri, cap);
    }
    // A server that ignores the range sends the whole resource, which must fit the cap too.
    std::string body = client_.getRange(uri, range->offset, range->length, cap);
    const auto end = static_cast<std::size_t>(range->offset + range->length);
    if (client_.lastStatus() == 200 && body.size() >= end) {
        // The server ignored the range and sent the whole resource.
        body = body.substr(static_cast<std::size_t>(range->offset),
                           static_cast<std::size_t>(range->length));
    }
    if (body.size() != static_cast<std::size_t>(range->length)) {
        throw HlsError("cannot fetch " + cap.what + ": the server sent " +
                       std::to_string(body.size()) + " bytes of the " +
                       std::to_string(range->length) + " asked for");
    }
    return body;
}

void HlsSegmentFetcher::pauseBeforeRetry(int attempt) {
    if (SleepUnlessStopped(std::chrono::milliseconds(150 << attempt), stop_)) {
        throw HttpError("the transfer was stopped", true);
    }
}

std::string HlsSegmentFetcher::fetchPiece(const HlsPiece& piece, HlsKeyCache& keys) {
    std::string data = fetch(piece.uri, piece.range, piece.label, HlsLimits::kSegmentBytes);
    if (piece.key.method != HlsKeyMethod::Aes128) {
        return data;
    }
    const HlsAesBlock key = keys.get(piece.key.uri, *this);
    try {
        return DecryptHlsAes128(data, key, piece.iv);
    } catch (const HlsError& error) {
        throw HlsError(piece.label + ": " + error.what());
    }
}

} // namespace vidmora
