#pragma once

#include "SiteState.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace vidmora::demosite {

// Pages and files of an ordinary web site, beside the video site, for the reader of
// direct links and standard video metadata. All below /other/:
//   clip.mp4                 the MP4 clip as video/mp4 (HEAD and Range work)
//   files/NAME               the same clip under any name (a page's <base> points here)
//   download?id=harbour      the clip as application/octet-stream with a Content-Disposition
//                            file name "Harbour Lights.mp4"
//   hls/master.m3u8          a master playlist open to all; hls/media-*.m3u8 and the TS
//                            segments behind it
//   stream.mpd               a DASH manifest (application/dash+xml)
//   PAGE.html                the pages of otherPages(), each with what it exercises
// Installs them on `server`; `scheme` is the listener's, for the absolute addresses.
void installOtherPages(httplib::Server& server, SiteState& state, const std::string& scheme);

// One page of the ordinary site: its path below the site root and what it exercises.
struct OtherPage {
    std::string path;
    std::string about;
};
const std::vector<OtherPage>& otherPages();

// The listing's part naming the ordinary site's pages and files.
std::string otherPagesListing();

} // namespace vidmora::demosite
