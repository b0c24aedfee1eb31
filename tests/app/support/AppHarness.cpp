/*
 * Builds the test's windows in the order their references need. The settings path is chosen first,
 * then the proxy, wait and info forms. The main window comes last because it borrows the other
 * three forms along with the harness's settings, vault, opener, presenter and runs.
 */
#include "AppHarness.h"

#include <QDir>

namespace vidmora::test {

// dir is declared before settingsPath, so the temporary folder exists when its path is taken.
AppHarness::AppHarness(GrabFunction grabRun, DownloadFunction downloadRun,
                       const QString& settingsFile)
    : settingsPath(settingsFile.isEmpty() ? dir.filePath(QStringLiteral("settings.ini"))
                                          : settingsFile),
      settings(settingsPath), grab(std::move(grabRun)), download(std::move(downloadRun)) {
    proxy = std::make_unique<T_proxyForm>(settings, vault);
    wait = std::make_unique<T_waitForm>();
    info = std::make_unique<T_InfoForm>();
    recreateMainForm();
    QDir().mkpath(main->default_save_folder());
}

AppHarness::~AppHarness() {
    // The main window goes first, before the forms and services it holds references to.
    main.reset();
}

void AppHarness::recreateMainForm() {
    // The old window is destroyed before the new one is built, so two main windows never exist
    // over the same settings at once.
    main.reset();
    AppServices services{settings, opener, presenter, vault, grab, download};
    main = std::make_unique<T_mainForm>(std::move(services), *proxy, *wait, *info);
    main->set_shutdown_delays(10, 10);
}

} // namespace vidmora::test
