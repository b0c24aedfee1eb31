/*
 * Fetches a stream's resources with retries, pieces byte ranges together from as many answers as
 * needed, and decrypts AES-128 pieces. fetch runs the attempt loop: each attempt calls fetchRange
 * for a range or a plain get otherwise. Refused range answers and retryable HTTP errors pause by
 * the policy and try again, while a too-large body, other statuses and a stop end it at once.
 * fetchRange asks for whatever is still missing and has JudgeHlsRangeAnswer check each answer
 * against the size held in the shared HlsResourceSizes, feeding the size it reports back there.
 * fetchPiece builds on fetch and the key cache.
 */
#include "download/hls/HlsSegmentFetcher.h"

#include "download/SleepUnlessStopped.h"
#include "download/hls/HlsDecryptor.h"
#include "download/hls/HlsDownloadPlan.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsKeyCache.h"
#include "download/hls/HlsLimits.h"
#include "download/hls/HlsRangeAnswer.h"
#include "download/hls/HlsRangeRefused.h"
#include "download/hls/HlsResourceSizes.h"
#include "net/ConfigureHttpClient.h"

namespace vidmora {

HlsSegmentFetcher::HlsSegmentFetcher(const HttpClientSettings& client, std::stop_token stop,
                                     const RetryPolicy& policy, HlsRetrying retrying,
                                     HlsResourceSizes& sizes)
    : stop_(stop), policy_(policy), retrying_(std::move(retrying)), sizes_(sizes) {
    ConfigureHttpClient(client_, client);
    client_.setStopToken(stop);
}

std::string HlsSegmentFetcher::fetch(const std::string& uri,
                                     const std::optional<HlsByteRange>& range,
                                     const std::string& what, std::size_t maxBytes) {
    const HttpClient::BodyCap cap{maxBytes, what};
    // Checked before any request: a range longer than the cap can never succeed. maxBytes >> 20
    // gives whole MiB, e.g. 33554432 gives 32.
    if (range && static_cast<std::uint64_t>(range->length) > maxBytes) {
        throw HlsError(what + " is larger than the " + std::to_string(maxBytes >> 20) +
                       " MiB a piece of a stream may have");
    }
    // Each attempt fetches the whole piece, so every failed one is fruitless.
    for (int attempts = 1;; ++attempts) {
        std::string reason;
        int retryAfter = -1;
        try {
            // Each attempt starts fetchRange from the full range again; bytes from a failed
            // attempt are not kept.
            return range ? fetchRange(uri, *range, cap) : client_.get(uri, cap);
        } catch (const HttpBodyTooLarge& error) {
            throw HlsError(error.what());
        } catch (const HlsRangeRefused& error) {
            reason = error.what();
        } catch (const HttpError& error) {
            // An aborted transfer or a requested stop becomes an aborted HttpError, so callers see
            // a stop rather than a failure.
            if (error.aborted() || stop_.stop_requested()) {
                throw HttpError("the transfer was stopped", true);
            }
            if (!IsRetryable(error)) {
                throw HlsError("cannot fetch " + what + ": " + error.what());
            }
            reason = error.what();
            // Only 429 and 503 consult Retry-After; otherwise retryAfter stays -1 and the pause is
            // the policy's alone.
            if (error.status() == 429 || error.status() == 503) {
                retryAfter = RetryAfterSeconds(client_.responseHeader("Retry-After"));
            }
        }
        // With fruitlessAttempts at 3, failures 1 and 2 pause and retry and the third throws.
        if (attempts >= policy_.fruitlessAttempts) {
            throw HlsError("cannot fetch " + what + ": " + reason + " (gave up after " +
                           std::to_string(attempts) + " attempts)");
        }
        const auto pause = policy_.pause(attempts, retryAfter);
        if (retrying_) {
            retrying_(attempts, what + ": " + reason, pause);
        }
        // A true result means the stop came during the pause.
        if (SleepUnlessStopped(pause, stop_)) {
            throw HttpError("the transfer was stopped", true);
        }
    }
}

std::string HlsSegmentFetcher::fetchRange(const std::string& uri, const HlsByteRange& range,
                                          const HttpClient::BodyCap& cap) {
    std::string data;
    HlsByteRange asked = range;
    // answers counts the requests made for this range; the loop ends once every asked byte has
    // arrived.
    for (int answers = 0; asked.length > 0; ++answers) {
        // Checked before each request, so at most kRangeAnswers requests are made.
        if (answers == kRangeAnswers) {
            throw HlsRangeRefused("the server sent " + cap.what + " in more than " +
                                  std::to_string(kRangeAnswers) + " pieces");
        }
        // A server that ignores the range sends the whole resource, which must fit the cap.
        const std::string body = client_.getRange(uri, asked.offset, asked.length, cap);
        // E.g. asked offset 1000, length 500, and a 206 carrying bytes 1000 to 1199: from 0,
        // length 200, leaving offset 1200, length 300 for the next request.
        const HlsRangePart part =
            JudgeHlsRangeAnswer(asked, sizes_.known(uri), client_.lastStatus(),
                                client_.responseHeader("Content-Range"), body.size());
        // Learned after judging, so the first answer's size becomes the one every later answer for
        // this address must match.
        sizes_.learn(uri, part.total);
        // For a 200, from is the asked offset within the whole resource.
        data.append(body, part.from, part.length);
        asked.offset += static_cast<std::int64_t>(part.length);
        asked.length -= static_cast<std::int64_t>(part.length);
    }
    return data;
}

std::string HlsSegmentFetcher::fetchPiece(const HlsPiece& piece, HlsKeyCache& keys) {
    std::string data = fetch(piece.uri, piece.range, piece.label, HlsLimits::kSegmentBytes);
    // Pieces without AES-128 are returned as fetched.
    if (piece.key.method != HlsKeyMethod::Aes128) {
        return data;
    }
    // The key comes from the shared cache, which is given this fetcher.
    const HlsAesBlock key = keys.get(piece.key.uri, *this);
    try {
        return DecryptHlsAes128(data, key, piece.iv);
    } catch (const HlsError& error) {
        throw HlsError(piece.label + ": " + error.what());
    }
}

} // namespace vidmora
