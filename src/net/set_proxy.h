#pragma once

#include "net/HttpClient.h"

namespace vidmora {

// The proxy step of ConfigureHttpClient, which every HTTP client of the grabber and the
// download job passes through before its requests: with `settings.enabled` the client's requests go
// through the HTTP proxy `settings.server`:`settings.port` (logging in with the user name and
// password when a user name is given), or through the whole proxy address `settings.url`;
// otherwise they go direct, whatever the environment says, unless `settings.fromEnvironment`
// asks for the environment's proxy.
void set_proxy(HttpClient& client, const ProxySettings& settings);

} // namespace vidmora
