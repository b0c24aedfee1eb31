#include "SlotGuard.h"

#include <exception>

namespace vidmora {

void run_guarded(MessagePresenter& presenter, const std::function<void()>& handler) noexcept {
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        message = QString::fromStdString(error.what());
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred.");
    }
    try {
        presenter.show_error(QStringLiteral("Error"), message);
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on regardless.
    }
}

} // namespace vidmora
