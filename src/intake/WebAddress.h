#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// True for an address that a page grab can request: "http://" or "https://" (any case)
// followed by a host, no blank or control code anywhere, and at most kMaxAddressBytes.
bool IsWebAddress(std::string_view link);

// The host of a web address (without user, port, path), lower-cased; empty when `link`
// has none.
std::string AddressHost(std::string_view link);

} // namespace vidmora
