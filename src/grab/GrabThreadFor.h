#pragma once

#include "grab/GrabThread.h"

#include <memory>

namespace vidmora {

// The grabber that reads the page of `entry`: the primary site's own reader for its
// service code, the reader of direct files and ordinary pages for kOtherPageServiceCode.
std::unique_ptr<GrabThread> GrabThreadFor(TItem entry, HttpClientSettings client,
                                          GrabReporter& reporter);

} // namespace vidmora
