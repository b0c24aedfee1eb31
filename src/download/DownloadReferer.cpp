/*
 * Builds a download's Referer: the root of one of two xHamster domains for that service, and an
 * empty string for every other service.
 */
#include "download/DownloadReferer.h"

#include "intake/KnownDomains.h"
#include "intake/ServiceCode.h"

namespace vidmora {

std::string DownloadReferer(int server, const std::string& url) {
    if (server != kXHamsterServiceCode) {
        return {};
    }
    // This is a plain substring search: the second domain wins whenever its name appears anywhere
    // in the url, path and query included.
    const std::string_view host = url.find(domains::kXHamsterSecond) != std::string::npos
                                      ? domains::kXHamsterSecond
                                      : domains::kXHamster;
    return "https://" + std::string(host) + "/";
}

} // namespace vidmora
