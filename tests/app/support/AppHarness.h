#pragma once

#include "ProxyPasswordVault.h"
#include "RecordingPresenter.h"
#include "RecordingUrlOpener.h"
#include "SettingsStore.h"
#include "T_InfoForm.h"
#include "T_mainForm.h"
#include "T_proxyForm.h"
#include "T_waitForm.h"

#include <QTemporaryDir>

#include <memory>

namespace vidmora::test {

// The four windows over a settings file in a temporary folder, a recording opener and
// presenter, and no credential store. Grab and download runs are the test's to give.
class AppHarness {
public:
    // `settingsFile` replaces the settings file in the temporary folder when given.
    explicit AppHarness(GrabFunction grab = {}, DownloadFunction download = {},
                        const QString& settingsFile = {});
    ~AppHarness();

    QString settingsFile() const { return settingsPath; }
    // A fresh main window over the same settings (as at the next program start).
    void recreateMainForm();
    // The named child of the main window, failing the test when missing.
    template <typename T> T* child(const QString& name) const { return main->findChild<T*>(name); }

    QTemporaryDir dir;
    QString settingsPath;
    SettingsStore settings;
    RecordingUrlOpener opener;
    RecordingPresenter presenter;
    ProxyPasswordVault vault{false};
    GrabFunction grab;
    DownloadFunction download;
    std::unique_ptr<T_proxyForm> proxy;
    std::unique_ptr<T_waitForm> wait;
    std::unique_ptr<T_InfoForm> info;
    std::unique_ptr<T_mainForm> main;
};

} // namespace vidmora::test
