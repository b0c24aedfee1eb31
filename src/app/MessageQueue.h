#pragma once

#include "MessagePresenter.h"

#include <QObject>
#include <QString>

#include <deque>
#include <utility>

namespace vidmora {

// The one way the windows show their messages: one box at a time, in the order the
// messages were raised. A box runs a loop of its own, in which the next message would
// otherwise open on top of it and be read first; and while the wait window is up
// (always on top) messages wait, so that no box opens under it.
class MessageQueue : public QObject, public MessagePresenter {
public:
    explicit MessageQueue(MessagePresenter& boxes) : boxes_(boxes) {}

    // Shows the message now when nothing is held or shown, otherwise after the others.
    void show_error(const QString& caption, const QString& text) override;
    // Asked at once: the answer is needed now.
    bool ask(const QString& caption, const QString& text) override;
    // Messages wait from here until release().
    void hold() { held_ = true; }
    // Shows the waiting messages once the caller has returned to the event loop.
    void release();

private:
    void showWaiting();

    MessagePresenter& boxes_;
    std::deque<std::pair<QString, QString>> waiting_;
    bool held_ = false;
    bool showing_ = false;
};

} // namespace vidmora
