#pragma once

#include "grab/GrabReporter.h"
#include "intake/TItem.h"
#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace vidmora {

// What every page grabber shares: a private copy of the new entry, handed over whole when
// the run ends (so a grab that was given up never writes into the download list), the
// client settings of its requests, its message reporter, its terminated mark, its stop
// and its thread. A grabber says what it reads in run().
class GrabThread {
public:
    virtual ~GrabThread();
    GrabThread(const GrabThread&) = delete;
    GrabThread& operator=(const GrabThread&) = delete;

    // Called on the grabber's thread when the run is over, after GrabDone was set.
    std::function<void()> onFinished;

    // Runs Execute on a thread of its own.
    void Start();
    // The run itself, on the calling thread; a stop of `stop` gives it up as Abort() does,
    // as a stop of a download run ends that run.
    void Execute(std::stop_token stop = {});
    // Marks the grab terminated. The request in flight goes on.
    void Terminate();
    // Gives the grab up: marks it terminated, ends the request in flight at once and
    // shows no further messages.
    void Abort();

    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    // The filled entry; valid once Finished() is true. An empty title means the grab
    // failed and the entry is to be dropped.
    const TItem& Result() const { return entry_; }

protected:
    GrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter);

    // Gives the run up and waits for its thread. Every grabber's destructor calls it first,
    // while the members its run uses still exist.
    void StopAndJoin();
    // Fills entry_; runs once, on the grabber's thread or the caller's.
    virtual void run() = 0;
    // Sets `client` up from `settings` and ties it to the grab's stop.
    void newClient(HttpClient& client, const HttpClientSettings& settings);
    // An error box, unless the grab was given up.
    void report(const std::string& text);
    std::stop_token stopToken() const { return stop_.get_token(); }

    TItem entry_;
    HttpClientSettings client_;

private:
    GrabReporter& reporter_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::stop_source stop_;
    std::jthread thread_;
};

} // namespace vidmora
