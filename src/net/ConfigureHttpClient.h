#pragma once

#include "net/HttpClient.h"
#include "net/HttpClientSettings.h"

namespace vidmora {

// Sets up `client` for its requests from `settings`: the one place where the proxy, the
// trust anchors, the time-outs, the speed limit, the user agent and the Referer of a request
// are given to a client.
void ConfigureHttpClient(HttpClient& client, const HttpClientSettings& settings);

} // namespace vidmora
