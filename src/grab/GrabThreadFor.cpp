/*
 * Picks the grabber by the entry's service code: the direct-file and ordinary-page reader for
 * kOtherPageServiceCode, the other reader for every other code, each given the entry, settings and
 * reporter.
 */
#include "grab/GrabThreadFor.h"

#include "grab/TDirectGrabThread.h"
#include "grab/TVidmoraGrabThread.h"
#include "intake/ServiceCode.h"

namespace vidmora {

std::unique_ptr<GrabThread> GrabThreadFor(TItem entry, HttpClientSettings client,
                                          GrabReporter& reporter) {
    if (entry.server == kOtherPageServiceCode) {
        return std::make_unique<TDirectGrabThread>(std::move(entry), std::move(client), reporter);
    }
    return std::make_unique<TVidmoraGrabThread>(std::move(entry), std::move(client), reporter);
}

} // namespace vidmora
