#pragma once

#include "net/HttpClient.h"

#include <chrono>
#include <string>

namespace vidmora {

// When a failed attempt of a transfer is made again, and when the run gives up.
struct RetryPolicy {
    // The pause after the first failure; it doubles after each further one in a row.
    std::chrono::milliseconds firstPause{1000};
    std::chrono::milliseconds longestPause{30000};
    // A server's Retry-After is honoured up to this long.
    std::chrono::milliseconds longestServerPause{60000};
    // The run gives up after this many attempts in a row that brought no new byte.
    int fruitlessAttempts = 5;

    // The pause before the next attempt after `failuresInRow` (0, 1, 2, ...) fruitless attempts,
    // with up to a quarter of jitter so that many clients do not come back at once; a
    // server's `retryAfterSeconds` (-1: none) replaces it. An attempt that brought new bytes
    // (no fruitless one in a row) is followed after a tenth of the first pause: the server
    // works, only the connection broke.
    std::chrono::milliseconds pause(int failuresInRow, int retryAfterSeconds) const;
};

// Whether a failed request is worth making again: transport failures (the connection broke,
// stalled or was refused) and the statuses 408, 429 and 500 to 599. Other statuses, bad
// certificates and local faults fail at once.
bool IsRetryable(const HttpError& error);

// The seconds of a Retry-After header given as a number; -1 for none or a date.
int RetryAfterSeconds(const std::string& header);

} // namespace vidmora
