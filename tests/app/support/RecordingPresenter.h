#pragma once

#include "MessagePresenter.h"

#include <QStringList>

#include <functional>

namespace vidmora::test {

// Answers every message box at once and keeps its text ("caption: text"). `whileOpen`,
// when set, runs while a box is "open", as the user would read it (a test may run an
// event loop there, as a real modal box does).
class RecordingPresenter : public MessagePresenter {
public:
    void show_error(const QString& caption, const QString& text) override {
        messages << caption + QStringLiteral(": ") + text;
        if (whileOpen) {
            whileOpen();
        }
    }
    bool ask(const QString& caption, const QString& text) override {
        questions << caption + QStringLiteral(": ") + text;
        return answer;
    }

    QStringList messages;
    QStringList questions;
    bool answer = false;
    std::function<void()> whileOpen;
};

} // namespace vidmora::test
