// The main window's word to the desktop when a run ends while the user looks elsewhere.
#include "DesktopNotifier.h"
#include "T_mainForm.h"

namespace vidmora {

void T_mainForm::notifyRunEnded(const TItem& item) {
    const QString title = QString::fromStdString(item.title);
    if (item.status == kStatusDone) {
        notifier_->entry_done(title);
    } else if (!item.error.empty()) {
        notifier_->entry_failed(title, QString::fromStdString(item.error));
    }
    // A run the user stopped ends without a word: they asked for it.
}

} // namespace vidmora
