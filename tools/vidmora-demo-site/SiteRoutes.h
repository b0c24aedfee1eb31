#pragma once

#include "SiteState.h"

#include <httplib.h>

#include <string>

namespace vidmora::demosite {

// The site's addresses, installed on one listener (HTTP or HTTPS):
//   /                                        listing page
//   /vidmora.com/view_video.php?viewkey=KEY  video page (sets the session cookie)
//   /video/get_media?...&v=KEY               JSON list of files (cookie and Referer needed)
//   /media/KEY/QUALITY.EXT                   stream file of a JSON-branch video
//   /hls/KEY/master-QUALITY.m3u8             master playlist (Referer needed; below 720
//                                            also the cookie)
//   /hls/KEY/media-*.m3u8                    variant playlist; /hls/KEY/FILE its files
//   /hls-log/KEY                             the requests made for the files of KEY's rendition
//   /big.bin?bytes=N                         pattern stream of N bytes (default --big-bytes)
//   /other/...                               an ordinary web site (OtherPages)
class SiteRoutes {
public:
    SiteRoutes(SiteState& state, std::string scheme);
    void install(httplib::Server& server);

private:
    std::string root(const httplib::Request& request) const;
    bool mayFetchMedia(const httplib::Request& request, const std::string& key,
                       bool cookieNeeded) const;
    void page(const httplib::Request& request, httplib::Response& response);
    void getMedia(const httplib::Request& request, httplib::Response& response);
    void stream(const httplib::Request& request, httplib::Response& response);
    void hlsFile(const httplib::Request& request, httplib::Response& response);

    SiteState& state_;
    std::string scheme_;
};

} // namespace vidmora::demosite
