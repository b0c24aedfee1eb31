/*
 * Runs a grabber's run() once, on its own jthread or on the caller's, and joins two stops: a stop
 * of the jthread's token calls Abort, which marks the grab terminated and stops the stop_source
 * watched by every client set up through newClient. When run returns, finished_ and then GrabDone
 * are set with release order, and only after that is onFinished called.
 */
#include "grab/GrabThread.h"

#include "grab/GrabDone.h"
#include "net/ConfigureHttpClient.h"

namespace vidmora {

GrabThread::GrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter)
    : entry_(std::move(entry)), client_(std::move(client)), reporter_(reporter) {}

GrabThread::~GrabThread() {
    StopAndJoin();
}

void GrabThread::StopAndJoin() {
    Abort();
    // Not joinable when Start was never called or the thread was already joined, so a second call
    // is harmless.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void GrabThread::Start() {
    thread_ = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void GrabThread::Terminate() {
    terminated_.store(true, std::memory_order_release);
}

void GrabThread::Abort() {
    Terminate();
    stop_.request_stop();
}

void GrabThread::Execute(std::stop_token stop) {
    {
        std::stop_callback giveUp(stop, [this] { Abort(); });
        run();
    }
    finished_.store(true, std::memory_order_release);
    GrabDone.store(true, std::memory_order_release);
    if (onFinished) {
        onFinished();
    }
}

void GrabThread::report(const std::string& text) {
    if (!stop_.stop_requested()) {
        reporter_.showError("Error", text);
    }
}

void GrabThread::newClient(HttpClient& client, const HttpClientSettings& settings) {
    ConfigureHttpClient(client, settings);
    client.setStopToken(stop_.get_token());
}

} // namespace vidmora
