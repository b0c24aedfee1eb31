/*
 * Checks whether a link is an http or https address and extracts its host by slicing the string,
 * without full URL parsing. IsWebAddress relies on AddressHost for its final check.
 */
#include "intake/WebAddress.h"

#include "intake/AsciiCase.h"
#include "net/UrlResolve.h"

namespace vidmora {
namespace {

// The length of the scheme and "://" when `link` starts with http or https; 0 otherwise.
std::size_t webSchemeLength(std::string_view link) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (link.size() >= scheme.size() &&
            ToUpperAscii(link.substr(0, scheme.size())) == ToUpperAscii(scheme)) {
            return scheme.size();
        }
    }
    return 0;
}

} // namespace

std::string AddressHost(std::string_view link) {
    const std::size_t start = webSchemeLength(link);
    if (start == 0) {
        return {};
    }
    std::string_view authority = link.substr(start);
    // The authority ends at the first "/", "?" or "#".
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    // A bracketed IPv6 host is kept with its brackets and is not lower-cased; an unclosed bracket
    // gives an empty host.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(authority.substr(0, close + 1));
    }
    return ToLowerAscii(authority.substr(0, authority.find(':')));
}

bool IsWebAddress(std::string_view link) {
    if (link.size() > kMaxAddressBytes || webSchemeLength(link) == 0) {
        return false;
    }
    for (const char c : link) {
        const auto code = static_cast<unsigned char>(c);
        // Byte 127 and every byte up to 32 reject the link; bytes above 127 pass.
        if (code <= 32 || code == 127) {
            return false;
        }
    }
    return !AddressHost(link).empty();
}

} // namespace vidmora
