#pragma once

#include "SiteState.h"

#include <httplib.h>

#include <cstdint>
#include <string>

namespace vidmora::demosite {

// How /fault/NAME misbehaves, from the query of the request:
//   bytes=N          length of the file (default 1 MiB); byte o is (o + 13 * version) % 251
//   rate=B           at most B bytes a second on each connection
//   break-after=N    drop the connection (TCP reset) after N body bytes of a response
//   break-first=1    the break or stall hits the first response for NAME only
//   stall-after=N    send nothing more after N body bytes (until --stall-ms or the client leaves)
//   ignore-range=1   answer every request with the whole file, no Accept-Ranges
//   changing-etag=1  every request sees a new version of the file (its ETag and bytes)
//   refuse=S         answer the first `refuse-times` (default 1) requests with status S
//   retry-after=T    ... with a Retry-After of T seconds
//   wrong-range=1    a range is answered with a Content-Range and bytes 1000 further on
//   max-connections=K  a request while K bodies of NAME are being sent gets 503
//   short-body=N     the body ends after N bytes and the connection closes cleanly, while the
//                    Content-Length (if sent) says the whole answer (with break-first=1: of
//                    the first response only)
//   no-length=1      a GET gets no Content-Length: the body ends when the connection closes
//   empty-body=1     a GET gets 200 with an empty body (Content-Length 0, with no-length=1
//                    none), while a HEAD says the file's size (break-first=1: first GET only)
//   gzip=1           every answer says Content-Encoding: gzip (the bytes are the file's)
//   star-total=1     a range is answered with "Content-Range: bytes A-B/*"
//   cap-range=K      a range is answered with at most K bytes, and its Content-Range says so
struct FileFaults {
    std::uint64_t bytes = 1 << 20;
    std::uint64_t rate = 0;
    std::uint64_t breakAfter = 0;
    bool breakFirstOnly = false;
    std::uint64_t stallAfter = 0;
    bool ignoreRange = false;
    bool changingEtag = false;
    int refuseStatus = 0;
    int refuseTimes = 1;
    int retryAfter = -1;
    bool wrongRange = false;
    int maxConnections = 0;
    std::uint64_t shortBody = 0;
    bool noLength = false;
    bool emptyBody = false;
    bool gzip = false;
    bool starTotal = false;
    std::uint64_t capRange = 0;

    static FileFaults fromQuery(const httplib::Request& request);
};

// Answers a request for the faulty file `name`; the ledger of `state` records it.
void answerFaultyFile(const std::string& name, const httplib::Request& request,
                      httplib::Response& response, SiteState& state);

} // namespace vidmora::demosite
