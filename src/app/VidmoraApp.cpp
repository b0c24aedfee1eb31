/*
 * Builds the services and the windows in declaration order, wires quitting to the main form, and
 * runs the event loop.
 */
#include "VidmoraApp.h"

#include "CoreRuns.h"

#include <QApplication>
#include <QScreen>

namespace vidmora {

VidmoraApp::VidmoraApp()
    : vault_(true), proxyForm_(std::make_unique<T_proxyForm>(settings_, vault_)),
      waitForm_(std::make_unique<T_waitForm>()), infoForm_(std::make_unique<T_InfoForm>()) {
    QApplication::setApplicationName(QStringLiteral(VIDMORA_PRODUCT_NAME));
    // The main form gets references to members that outlive it: mainForm_ is declared last, so it
    // is built last and destroyed first.
    AppServices services{
        settings_, opener_, presenter_, vault_, core_grab_function(), core_download_function()};
    mainForm_ =
        std::make_unique<T_mainForm>(std::move(services), *proxyForm_, *waitForm_, *infoForm_);
    presenter_.set_parent(mainForm_.get());
    QObject::connect(mainForm_.get(), &T_mainForm::quitRequested, qApp, &QApplication::quit);
    vault_.load();
}

VidmoraApp::~VidmoraApp() {
    // Runs are stopped before any member is destroyed, while the forms and services they may use
    // still exist.
    mainForm_->stop_all_runs();
}

int VidmoraApp::run() {
    // Without a primary screen the main window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        mainForm_->place_on_screen(screen->availableGeometry());
    }
    mainForm_->show();
    return QApplication::exec();
}

} // namespace vidmora
