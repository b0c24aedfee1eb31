#pragma once

#include "Catalogue.h"
#include "SiteState.h"

#include <httplib.h>

#include <string>

namespace vidmora::demosite {

// Answers a request for a stream file of a JSON-branch video, with `fault`.
// `body` must outlive the response (it lives in the media library).
void answerStream(const Video& video, StreamFault fault, const std::string& body,
                  const std::string& root, const httplib::Request& request,
                  httplib::Response& response, SiteState& state);

// The pattern stream of `length` bytes, with Content-Length (and Range through the library).
void answerPattern(std::uint64_t length, httplib::Response& response, const SiteState& state);

} // namespace vidmora::demosite
