#pragma once

#include "BoxMessagePresenter.h"
#include "DesktopUrlOpener.h"
#include "ProxyPasswordVault.h"
#include "SettingsStore.h"
#include "T_InfoForm.h"
#include "T_mainForm.h"
#include "T_proxyForm.h"
#include "T_waitForm.h"

#include <memory>

namespace vidmora {

// The program: its services and its four windows, each existing once for the whole run.
class VidmoraApp {
public:
    VidmoraApp();
    ~VidmoraApp();
    // Shows the main window, centred, and runs until the program ends.
    int run();

    T_mainForm& mainForm() { return *mainForm_; }

private:
    SettingsStore settings_;
    DesktopUrlOpener opener_;
    BoxMessagePresenter presenter_;
    ProxyPasswordVault vault_;
    std::unique_ptr<T_proxyForm> proxyForm_;
    std::unique_ptr<T_waitForm> waitForm_;
    std::unique_ptr<T_InfoForm> infoForm_;
    std::unique_ptr<T_mainForm> mainForm_;
};

} // namespace vidmora
