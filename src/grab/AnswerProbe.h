#pragma once

#include "net/HttpClient.h"

#include <cstdint>
#include <string>

namespace vidmora {

// A server's answer to an address, as far as telling what it is needs.
struct ProbedAnswer {
    bool media = false;          // a media file (IsMediaAnswer); its body was not fetched
    std::int64_t length = -1;    // the announced Content-Length; -1 when none
    std::string contentType;     // as sent
    std::string dispositionName; // the Content-Disposition file name, if any
    std::string finalAddress;    // where the request ended, after redirects
    std::string body;            // the body of anything but a media file, at most the cap
};

// One GET of `address`. A media file is known by its headers, and the transfer ends before
// its first byte arrives, so measuring it costs no body and works where a server answers
// HEAD otherwise than GET. Anything else is read whole, up to `cap`. Throws HttpError
// (HttpBodyTooLarge past the cap) as the client does.
ProbedAnswer ProbeAnswer(HttpClient& client, const std::string& address,
                         const HttpClient::BodyCap& cap);

} // namespace vidmora
