// The main window's way out: the close box, Exit, and the maker's pages.
#include "T_mainForm.h"

#include "QueuedDownloadSink.h"
#include "T_InfoForm.h"
#include "T_proxyForm.h"
#include "T_waitForm.h"
#include "UrlOpener.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace vidmora {

T_mainForm::~T_mainForm() {
    stop_all_runs();
    save_list();
}

void T_mainForm::set_shutdown_delays(int closeMs, int exitMs) {
    closeDelayMs_ = closeMs;
    exitDelayMs_ = exitMs;
}

void T_mainForm::openMakerPage(const QString& path) {
    openDesktop(QUrl(kMakerSite + path));
}

void T_mainForm::request_stop_all() {
    startWhenEnded_.clear();
    runs_->stopAll();
}

void T_mainForm::stop_all_runs() {
    startWhenEnded_.clear();
    // The runs end their transfers and converters on the stop; wait for them so that
    // nothing they started outlives the program.
    if (runs_) {
        runs_->joinAll();
    }
    if (sink_) {
        sink_->detach();
    }
}

bool T_mainForm::may_stop_downloads() {
    const bool downloading = std::any_of(ItemList_.begin(), ItemList_.end(), [](const TItem& item) {
        return item.status == kStatusDownloading;
    });
    if (!downloading) {
        return true;
    }
    // The question never opens under the wait window, which stays on top of everything.
    const bool waitShown = waitForm_.isVisible();
    waitForm_.hide();
    const bool stop =
        messages_->ask(QStringLiteral(VIDMORA_PRODUCT_NAME),
                       QStringLiteral("Downloads are still running. Stop them and exit?"));
    if (!stop && waitShown && grabbing_) {
        waitForm_.show();
        waitForm_.raise();
    }
    return stop;
}

void T_mainForm::shut_down(int pauseMs, bool thanksPage) {
    closing_ = true;
    store_placement();
    // The window goes at once; the runs end behind it and the program ends after the
    // pause, once the last of them has finished.
    hide();
    waitForm_.finish();
    infoForm_.hide();
    proxyForm_.hide();
    request_stop_all();
    QTimer::singleShot(pauseMs, this, [this, thanksPage] {
        if (thanksPage) {
            openMakerPage(QStringLiteral("/vidmora/thanks.html"));
        }
        quit_when_runs_ended();
    });
}

void T_mainForm::quit_when_runs_ended() {
    runs_->whenAllEnded([this] {
        // Every run has said what it kept: the list is written with it before the end.
        save_list();
        emit quitRequested();
    });
}

void T_mainForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    run_guarded(*messages_, [this] {
        if (may_stop_downloads()) {
            shut_down(closeDelayMs_, true);
        }
    });
}

void T_mainForm::ExitAdvToolButtonClick() {
    if (closing_ || !may_stop_downloads()) {
        return;
    }
    shut_down(exitDelayMs_, false);
}

} // namespace vidmora
