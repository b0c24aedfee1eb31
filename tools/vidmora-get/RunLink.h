#pragma once

#include "GetOptions.h"

namespace vidmora::get {

// How the road of one link ended.
enum class LinkOutcome {
    Done,
    Failed,       // refused link, failed grab or failed download
    NotConverted, // downloaded, but its conversion failed (the download is kept)
    Stopped,      // Ctrl-C or SIGTERM
};

// Takes `options.link` from intake to the final file: prints the messages of each step on
// stderr and, when done, the path of the file on stdout.
LinkOutcome RunLink(const GetOptions& options);

} // namespace vidmora::get
