#pragma once

#include <string>

namespace vidmora {

// The proxy that requests go through when `enabled`; a copy travels with each job.
struct ProxySettings {
    bool enabled = false;
    std::string server;
    std::string port;
    std::string username;
    std::string password;
    // When set, the whole address of the proxy instead of server, port and login: http://,
    // https:// or socks5://, with USER:PASSWORD@ when it asks for a login (see ProxyUrl).
    std::string url;
    // Not enabled: the proxy that the environment names (http_proxy, https_proxy, all_proxy,
    // no_proxy, as libcurl reads them) instead of none. A choice of the command line; the
    // program itself never reads the environment.
    bool fromEnvironment = false;
};

} // namespace vidmora
