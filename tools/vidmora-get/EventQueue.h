#pragma once

#include "download/DownloadEvent.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace vidmora::get {

// Takes the worker's events on its thread and hands them to the main thread, which
// prints them; the main thread wakes on each event or after a time-out.
class EventQueue : public DownloadSink {
public:
    void post(DownloadEvent event) override;
    // A call for the main thread, run by runCalls().
    void postCall(std::function<void()> call);
    // The events posted since the last call, waiting at most `timeout` for one (or a call).
    std::vector<DownloadEvent> take(std::chrono::milliseconds timeout);
    // Runs the calls posted so far, on the calling thread.
    void runCalls();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<DownloadEvent> events_;
    std::vector<std::function<void()>> calls_;
};

} // namespace vidmora::get
