#pragma once

#include <httplib.h>

#include <string>

namespace vidmora::demosite {

// How the server of the `hls-wrong-range` rendition answers a request for a byte range of
// its one file.
enum class HlsRangeFault {
    OtherBytes,     // 206 with as many bytes as asked, but 1000 further on (named so)
    OtherBytesOnce, // OtherBytes for the first request of each range in a run, then right
    Whole,          // 200 with the whole file
    WrongTotal,     // 206 with the right bytes, but a full size 1000 too large past offset 0
    Short,          // 206 with at most 10,000 of the bytes asked for, honestly named
};

// The fault a segment URI's `answer=` names; OtherBytes for none or an unknown one.
HlsRangeFault HlsRangeFaultNamed(const std::string& name);

// Answers `request` for a range of `data` with `fault`; `first` says whether this is the
// first request for this range in its run.
void AnswerHlsRange(const std::string& data, HlsRangeFault fault, bool first,
                    const httplib::Request& request, httplib::Response& response);

} // namespace vidmora::demosite
