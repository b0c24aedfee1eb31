#pragma once

#include <chrono>
#include <stop_token>

namespace vidmora {

// Waits for `pause`, or until `stop` is requested, whichever comes first; the pause before a
// transfer is tried again must not delay a Stop. Returns true when stopped.
bool SleepUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop);

} // namespace vidmora
