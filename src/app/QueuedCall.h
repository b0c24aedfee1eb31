#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <utility>

namespace vidmora {

// A call handed from a worker thread to a QObject's thread through its event loop. The
// call's captures are written on the worker and read, then destroyed, on the receiving
// thread. Qt's event queue already orders the two, but through a lock inside Qt that the
// thread sanitizer cannot see in a Qt not built for it; the flag publishes the captures
// with a release once they are in place and reads it with an acquire before touching
// them, an order every checker sees, so the rest of what the call touches stays checked.
template <typename Function> class HandedOverCall {
public:
    explicit HandedOverCall(Function function) : function_(std::move(function)) { publish(); }
    HandedOverCall(HandedOverCall&& other) : function_(std::move(other.function_)) { publish(); }
    HandedOverCall(const HandedOverCall&) = delete;
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;
    ~HandedOverCall() { receive(); }

    void operator()() {
        receive();
        function_();
    }

private:
    void publish() { published_.store(true, std::memory_order_release); }
    void receive() const { (void)published_.load(std::memory_order_acquire); }

    Function function_;
    std::atomic<bool> published_{false};
};

// Runs `function` later on `receiver`'s thread; safe to call from any thread.
template <typename Function> void queue_call(QObject* receiver, Function function) {
    QMetaObject::invokeMethod(receiver, HandedOverCall<Function>(std::move(function)),
                              Qt::QueuedConnection);
}

} // namespace vidmora
