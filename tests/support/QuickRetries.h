#pragma once

#include "download/RetryPolicy.h"

namespace vidmora::test {

// The retry rules with pauses of milliseconds instead of seconds, so that a run that gives up
// after its attempts does so within a test's time. A server's Retry-After still counts.
inline RetryPolicy QuickRetries() {
    RetryPolicy policy;
    policy.firstPause = std::chrono::milliseconds(20);
    policy.longestPause = std::chrono::milliseconds(200);
    return policy;
}

} // namespace vidmora::test
