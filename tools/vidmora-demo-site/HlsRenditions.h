#pragma once

#include "Catalogue.h"
#include "HlsPlaylistFaults.h"
#include "MediaLibrary.h"

#include <map>
#include <string>

namespace vidmora::demosite {

// The playlists and files behind the HLS-branch videos, one rendition per HlsKind, all
// made from the media library when the site starts. Files are addressed by the names the
// playlists use (relative to the playlist's folder).
class HlsRenditions {
public:
    explicit HlsRenditions(const MediaLibrary& media);

    // A master playlist whose first variant is "media-<quality>.m3u8"; an I-frame tag
    // comes before it and higher-bandwidth variants after it.
    static std::string masterPlaylist(const std::string& quality);
    // The variant (media) playlist. `folderUrl` is the absolute address of the playlist's
    // folder, ending in "/"; `run` is appended to the segment URIs of kinds whose failures
    // are counted per download run, and of segments that `faults` concern.
    std::string mediaPlaylist(HlsKind kind, const std::string& folderUrl, const std::string& run,
                              const HlsPlaylistFaults& faults = {}) const;
    // A file of the rendition, or nullptr.
    const std::string* file(HlsKind kind, const std::string& name) const;

    static const int flakySegment = 1;     // fails twice per run (FlakySegment)
    static const int failingSegment = 2;   // always fails (FailingSegment)
    static const int firstAesSequence = 7; // media sequence of AesSequenceIv

private:
    std::string segmentLines(HlsKind kind, const std::string& folderUrl, const std::string& run,
                             const HlsPlaylistFaults& faults) const;

    const MediaLibrary& media_;
    std::map<HlsKind, std::map<std::string, std::string>> files_;
};

} // namespace vidmora::demosite
