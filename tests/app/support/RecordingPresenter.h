#pragma once

#include "MessagePresenter.h"

#include <QStringList>

namespace vidmora::test {

// Answers every message box at once and keeps its text ("caption: text").
class RecordingPresenter : public MessagePresenter {
public:
    void show_error(const QString& caption, const QString& text) override {
        messages << caption + QStringLiteral(": ") + text;
    }

    QStringList messages;
};

} // namespace vidmora::test
