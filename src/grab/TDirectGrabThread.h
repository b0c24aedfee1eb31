#pragma once

#include "grab/AnswerProbe.h"
#include "grab/GrabThread.h"

#include <optional>
#include <string>

namespace vidmora {

// Turns a link that no service's reader claims into a ready entry, reading in this order:
//   1. the link's answer is a media file (video/* or audio/*, or a generic binary type with
//      a media extension): the entry downloads the link; its title is the
//      Content-Disposition file name or the address's last path segment, without its
//      extension; its size the Content-Length;
//   2. it is an HLS playlist (a mpegurl type or a body starting with #EXTM3U): the first
//      variant of a master playlist, or the playlist itself, downloaded as HLS;
//   3. it is a page: the first usable video address of ReadVideoPage, titled by the page,
//      whose own answer must then be 1 or 2.
// Anything else (no video, a DASH manifest, a page that needs its scripts, a request that
// fails) ends in one box: the refusal message with the reason on a line under it, and an
// entry without title, which Add drops. The page is read with the primary site's caps.
class TDirectGrabThread : public GrabThread {
public:
    TDirectGrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter);
    ~TDirectGrabThread() override;
    TDirectGrabThread(const TDirectGrabThread&) = delete;
    TDirectGrabThread& operator=(const TDirectGrabThread&) = delete;

    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/89.0.4389.114 Safari/537.36";
    // The reasons under the refusal message.
    static constexpr const char* kNoVideo = "no video found on this page";
    static constexpr const char* kNeedsScripts = "this page needs its scripts to show its video";
    static constexpr const char* kDash = "DASH manifests are not read";
    static constexpr const char* kEmptyPlaylist = "the playlist names no stream";

private:
    void run() override;
    // Reads the link; a refusal reason, or none when the entry is filled.
    std::optional<std::string> readLink(const std::string& link);
    // Fills the entry from the answer to `address` when it is a media file or a playlist;
    // a refusal reason otherwise. `title`: the page's, empty for a direct link.
    std::optional<std::string> takeStream(const std::string& address, const ProbedAnswer& answer,
                                          const std::string& title);
    std::optional<std::string> takePlaylist(const std::string& address, const ProbedAnswer& answer);
};

} // namespace vidmora
