#pragma once

#include <string>

namespace vidmora::demosite {

// Faults a media playlist request asks for in its query; the playlist passes them on in the
// query of the segment URIs they concern, with the run (the playlist fetch) they belong to.
struct HlsPlaylistFaults {
    std::string answer;   // answer=MODE: how `hls-wrong-range` answers ranges (HlsRangeFault)
    int failSegment = -1; // fail-segment=K: the segment at position K ...
    int failTimes = 0;    // fail-times=N: ... answers 500 to its first N requests of a run
};

} // namespace vidmora::demosite
