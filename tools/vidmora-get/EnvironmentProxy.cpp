/*
 * Checks each listed proxy variable in order and reports the first set, non-empty one whose value
 * ProxyUrlProblem refuses.
 */
#include "EnvironmentProxy.h"

#include "net/ProxyUrl.h"

#include <cstdlib>

namespace vidmora::get {

std::string EnvironmentProxyProblem() {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        if (const std::string problem = ProxyUrlProblem(value); !problem.empty()) {
            return "the environment variable " + std::string(name) + ": " + problem +
                   " (or use --proxy)";
        }
    }
    // Empty: every listed variable is unset, empty or parses.
    return {};
}

} // namespace vidmora::get
