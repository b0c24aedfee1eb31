#pragma once

#include "download/DownloadEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vidmora::get {

// Takes the worker's events on its thread and hands them to the main thread, which
// prints them; the main thread wakes on each event or after a time-out.
class EventQueue : public DownloadSink {
public:
    void post(DownloadEvent event) override;
    // The events posted since the last call, waiting at most `timeout` for one.
    std::vector<DownloadEvent> take(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<DownloadEvent> events_;
};

} // namespace vidmora::get
