#include "MessageQueue.h"

#include <QTimer>

namespace vidmora {

void MessageQueue::show_error(const QString& caption, const QString& text) {
    waiting_.emplace_back(caption, text);
    showWaiting();
}

bool MessageQueue::ask(const QString& caption, const QString& text) {
    return boxes_.ask(caption, text);
}

void MessageQueue::release() {
    held_ = false;
    QTimer::singleShot(0, this, [this] { showWaiting(); });
}

void MessageQueue::showWaiting() {
    if (held_ || showing_) {
        return;
    }
    showing_ = true;
    while (!held_ && !waiting_.empty()) {
        const auto [caption, text] = std::move(waiting_.front());
        waiting_.pop_front();
        try {
            boxes_.show_error(caption, text);
        } catch (...) {
            // A box that cannot be shown is lost; the ones after it still come.
        }
    }
    showing_ = false;
}

} // namespace vidmora
