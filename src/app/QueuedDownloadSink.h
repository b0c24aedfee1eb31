#pragma once

#include "download/DownloadEvent.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vidmora {

// Hands the events of download runs from their threads to the UI thread. At most one
// delivery is queued on the event loop at a time, and a run's progress-only events that
// have not been delivered yet are merged into one, so many fast downloads cannot flood
// the loop; every other event arrives as sent, in order. A delivery that runs an event
// loop of its own (a modal box) cannot let later deliveries overtake the rest of its
// events: every delivery takes the events one by one from one line, in order.
class QueuedDownloadSink : public DownloadSink,
                           public std::enable_shared_from_this<QueuedDownloadSink> {
public:
    using Apply = std::function<void(const DownloadEvent&)>;

    // `apply` runs on `receiver`'s thread for each delivered event.
    static std::shared_ptr<QueuedDownloadSink> create(QObject* receiver, Apply apply);

    void post(DownloadEvent event) override;
    // After this, events are dropped; the receiver calls it before it goes away.
    void detach();
    // Delivers what is waiting now (the queued delivery does the same); while a run is
    // posting at this very moment, a moment later instead, so that the receiver's thread
    // never waits for a run's thread.
    void flush();

private:
    QueuedDownloadSink(QObject* receiver, Apply apply);
    // A call of flush() for the receiver's event loop.
    std::function<void()> flusher();

    std::mutex mutex_;
    QObject* receiver_;
    Apply apply_;
    std::vector<DownloadEvent> pending_;
    bool deliveryQueued_ = false;
    // Taken from pending_, not yet applied; the receiver's thread alone touches it.
    std::deque<DownloadEvent> delivering_;
};

} // namespace vidmora
