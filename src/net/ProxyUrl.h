#pragma once

#include <string>

namespace vidmora {

// Why `text` cannot serve as a proxy address; empty when it can. A proxy address is
// "SCHEME://[USER:PASSWORD@]HOST[:PORT][/]" with the scheme http, https, socks5 or socks5h
// (no scheme: http, as libcurl reads it). The reason never quotes the text, which may hold
// a password.
std::string ProxyUrlProblem(const std::string& text);

} // namespace vidmora
