#pragma once

#include <QString>

namespace vidmora {

// Where the windows' message boxes go. The program shows modal boxes
// (BoxMessagePresenter); tests record and answer them.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // A modal error box with one OK button; returns when the user has closed it.
    virtual void show_error(const QString& caption, const QString& text) = 0;
    // A modal question with Yes and No, No the default; true for Yes.
    virtual bool ask(const QString& caption, const QString& text) = 0;
};

} // namespace vidmora
