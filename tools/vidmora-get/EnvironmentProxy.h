#pragma once

#include <string>

namespace vidmora::get {

// Why the proxy that the environment names cannot be used, naming the variable; empty when
// it can (or when none is set). libcurl reads http_proxy (lower case only: the upper-case
// name may come from a web server's request header), https_proxy, all_proxy and no_proxy,
// each also in upper case; a value that does not parse would fail every request with a
// message about a proxy the user may have forgotten, so it is refused before any request.
std::string EnvironmentProxyProblem();

} // namespace vidmora::get
