#pragma once

#include "MessagePresenter.h"

class QWidget;

namespace vidmora {

// Shows each message as a modal QMessageBox over the given parent window.
class BoxMessagePresenter : public MessagePresenter {
public:
    explicit BoxMessagePresenter(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }
    void show_error(const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text) override;

private:
    QWidget* parent_;
};

} // namespace vidmora
