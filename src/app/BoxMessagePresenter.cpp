#include "BoxMessagePresenter.h"

#include <QMessageBox>

namespace vidmora {

void BoxMessagePresenter::show_error(const QString& caption, const QString& text) {
    QMessageBox::critical(parent_, caption, text, QMessageBox::Ok);
}

} // namespace vidmora
