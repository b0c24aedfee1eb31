/*
 * Shows errors and yes/no questions as blocking message boxes over the stored parent window.
 */
#include "BoxMessagePresenter.h"

#include <QMessageBox>

namespace vidmora {

void BoxMessagePresenter::show_error(const QString& caption, const QString& text) {
    QMessageBox::critical(parent_, caption, text, QMessageBox::Ok);
}

bool BoxMessagePresenter::ask(const QString& caption, const QString& text) {
    // No is the default button; any answer but Yes returns false.
    return QMessageBox::question(parent_, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace vidmora
