/*
 * Passes the settings unchanged to HttpClient::setProxy, which applies them.
 */
#include "net/set_proxy.h"

namespace vidmora {

void set_proxy(HttpClient& client, const ProxySettings& settings) {
    client.setProxy(settings);
}

} // namespace vidmora
