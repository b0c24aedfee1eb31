#pragma once

#include "GetOptions.h"

#include <string>
#include <vector>

namespace vidmora::get {

// What became of the links of a batch.
struct BatchSummary {
    int done = 0;
    int failed = 0;
    int notConverted = 0;
    bool stopped = false; // Ctrl-C or SIGTERM ended the batch early

    // "7 done, 1 failed, 1 not converted"
    std::string text() const;
    // The worst outcome's exit status: 1 when any link failed, else 3 when any was not
    // converted, else 0 (130 when stopped).
    int exitStatus() const;
};

// Runs each link as vidmora-get runs one, in turn or `options.jobs` at once; a failed link
// does not stop the others, a stop signal does (no further link is begun).
BatchSummary RunBatch(const std::vector<std::string>& links, const GetOptions& options);

} // namespace vidmora::get
