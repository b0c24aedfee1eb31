#pragma once

#include "download/RunFunctions.h"
#include "intake/TItem.h"
#include "net/HttpClientSettings.h"

#include <QString>

#include <functional>
#include <stop_token>

namespace vidmora {

class MessagePresenter;
class ProxyPasswordVault;
class SettingsStore;
class UrlOpener;

// What the windows use of the world outside them.
struct AppServices {
    SettingsStore& settings;
    UrlOpener& opener;
    MessagePresenter& presenter;
    ProxyPasswordVault& vault;
    GrabFunction grab;
    DownloadFunction download;
};

} // namespace vidmora
