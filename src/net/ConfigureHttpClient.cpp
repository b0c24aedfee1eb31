/*
 * Hands each field of an HttpClientSettings to the matching HttpClient setter, with the proxy
 * going through set_proxy instead of a client method.
 */
#include "net/ConfigureHttpClient.h"

#include "net/set_proxy.h"

namespace vidmora {

void ConfigureHttpClient(HttpClient& client, const HttpClientSettings& settings) {
    set_proxy(client, settings.proxy);
    client.setCaFile(settings.caFile);
    client.setUserAgent(settings.userAgent);
    client.setReferer(settings.referer);
    client.setStallTimeout(settings.stallTimeout);
    // A null share makes setBandwidthLimiter count this client's bytes as a transfer of their own.
    client.setBandwidthLimiter(settings.bandwidth, settings.bandwidthShare);
}

} // namespace vidmora
