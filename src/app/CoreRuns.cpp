/*
 * Builds the two callables through which the windows run the core. One is a grab that reads one
 * entry's page and returns what it found; the other is a download that carries one entry's
 * transfer into a sink. Each call makes its own worker and passes the stop token on. It routes
 * grab errors to the given message callback and transfer progress to a speed report.
 */
#include "CoreRuns.h"

#include "download/TDownloadThread.h"
#include "download/TransferSpeedReport.h"
#include "grab/GrabThreadFor.h"

namespace vidmora {

namespace {

// Passes the grabber's messages on to the windows.
class ForwardingReporter : public GrabReporter {
public:
    explicit ForwardingReporter(const GrabMessage& message) : message_(message) {}
    void showError(const std::string& caption, const std::string& text) override {
        message_(caption, text);
    }

private:
    const GrabMessage& message_;
};

} // namespace

GrabFunction core_grab_function() {
    return [](TItem entry, const HttpClientSettings& client, std::stop_token stop,
              const GrabMessage& message) {
        ForwardingReporter reporter(message);
        // The entry's service code says which reader its page needs.
        const std::unique_ptr<GrabThread> grab = GrabThreadFor(std::move(entry), client, reporter);
        grab->Execute(std::move(stop));
        return grab->Result();
    };
}

DownloadFunction core_download_function() {
    return
        [](TItem item, const HttpClientSettings& client, DownloadSink& sink, std::stop_token stop) {
            // Made before the worker so it is destroyed after it, since the observer handed to the
            // worker refers to it.
            TransferSpeedReport speed(sink, item.thread_id);
            TDownloadThread worker(std::move(item), sink, client);
            worker.setTransferObserver(
                [&speed](std::int64_t received, std::int64_t announced, bool done) {
                    speed.transfer(received, announced, done);
                });
            worker.Execute(stop);
        };
}

} // namespace vidmora
