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
};

} // namespace vidmora
