// The main window's way out: the close box, Exit, and the maker's pages.
#include "T_mainForm.h"

#include "QueuedDownloadSink.h"
#include "UrlOpener.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

namespace vidmora {

T_mainForm::~T_mainForm() {
    stop_all_runs();
}

void T_mainForm::set_shutdown_delays(int closeMs, int exitMs) {
    closeDelayMs_ = closeMs;
    exitDelayMs_ = exitMs;
}

void T_mainForm::openMakerPage(const QString& path) {
    services_.opener.open_url(QUrl(kMakerSite + path));
}

void T_mainForm::stop_all_runs() {
    grabThread_.request_stop();
    for (auto& [key, worker] : workers_) {
        worker.request_stop();
    }
    // The runs end their transfers and converters on the stop; wait for them so that
    // nothing they started outlives the program.
    if (grabThread_.joinable()) {
        grabThread_.join();
    }
    for (auto& [key, worker] : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    workers_.clear();
    if (sink_) {
        sink_->detach();
    }
}

void T_mainForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    closing_ = true;
    hide();
    stop_all_runs();
    QTimer::singleShot(closeDelayMs_, this, [this] {
        openMakerPage(QStringLiteral("/vidmora/thanks.html"));
        emit quitRequested();
    });
}

void T_mainForm::ExitAdvToolButtonClick() {
    if (closing_) {
        return;
    }
    closing_ = true;
    QCoreApplication::processEvents();
    stop_all_runs();
    QTimer::singleShot(exitDelayMs_, this, [this] { emit quitRequested(); });
}

} // namespace vidmora
