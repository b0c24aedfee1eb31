/*
 * Computes the pause before a retry, decides which HTTP failures may be tried again, and reads a
 * Retry-After header given in seconds.
 */
#include "download/RetryPolicy.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace vidmora {

std::chrono::milliseconds RetryPolicy::pause(int failuresInRow, int retryAfterSeconds) const {
    // A server's own Retry-After wins over the backoff, capped at longestServerPause.
    if (retryAfterSeconds >= 0) {
        return std::min<std::chrono::milliseconds>(std::chrono::seconds(retryAfterSeconds),
                                                   longestServerPause);
    }
    // With no failure in a row, only a tenth of firstPause passes.
    if (failuresInRow <= 0) {
        return firstPause / 10;
    }
    auto base = firstPause;
    // Doubles per failure: firstPause 1 s and three failures give 4 s. The loop stops at
    // longestPause, so the doubling cannot overflow.
    for (int i = 1; i < failuresInRow && base < longestPause; ++i) {
        base *= 2;
    }
    base = std::min(base, longestPause);
    thread_local std::minstd_rand random{std::random_device{}()};
    // Adds up to a quarter at random, so 4 s becomes 4 to 5 s.
    std::uniform_int_distribution<long long> jitter(0, base.count() / 4);
    return base + std::chrono::milliseconds(jitter(random));
}

bool IsRetryable(const HttpError& error) {
    if (error.aborted()) {
        return false;
    }
    if (error.transport()) {
        return true;
    }
    const int status = error.status();
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

int RetryAfterSeconds(const std::string& header) {
    int seconds = -1;
    const char* end = header.data() + header.size();
    const auto [stop, failure] = std::from_chars(header.data(), end, seconds);
    // Only a whole non-negative number of seconds counts; an HTTP date or "12s" gives -1.
    if (header.empty() || failure != std::errc() || stop != end || seconds < 0) {
        return -1;
    }
    return seconds;
}

} // namespace vidmora
