#pragma once

#include "net/HttpClient.h"

namespace vidmora {

// The proxy step of ConfigureHttpClient, which every HTTP client of the grabber and the
// download job passes through before its requests: with `settings.enabled` the client's requests go
// through the HTTP proxy `settings.server`:`settings.port` (logging in with the user name and
// password when a user name is given); otherwise they go direct, whatever the environment says.
void set_proxy(HttpClient& client, const ProxySettings& settings);

} // namespace vidmora
