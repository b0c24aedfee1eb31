/*
 * Sleeps on a private condition variable whose predicate never holds, so only the pause running
 * out or a stop wakes it.
 */
#include "download/SleepUnlessStopped.h"

#include <condition_variable>
#include <mutex>

namespace vidmora {

bool SleepUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, stop, pause, [] { return false; }) || stop.stop_requested();
}

} // namespace vidmora
