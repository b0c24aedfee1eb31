#pragma once

#include "support/LocalHttpServer.h"

#include <string>

namespace vidmora::test {

// A video site built to hurt its visitors, on a free port of 127.0.0.1: answers that never
// end, addresses and lists built to blow up in memory, titles full of control codes. Each
// case is a page, `pageUrl(name)`:
//   endless-page      a page that never ends
//   endless-media     a page whose media list never ends
//   long-address      a page whose media address is 9 KiB long
//   many-variants     a master playlist of 1001 variants
//   control-title     a title of escape codes and "../../x" over a small good stream
//   endless-key       an HLS stream whose key never ends
//   endless-segment   an HLS stream whose one segment never ends
//   endless-playlist  an HLS stream whose media playlist never ends
class HostileSite {
public:
    HostileSite();

    std::string pageUrl(const std::string& name) const;
    // The raw page title of control-title.
    static const std::string kControlTitle;

private:
    void addPages();
    void addMedia();
    std::string url(const std::string& path) const { return server_.url(path); }

    LocalHttpServer server_;
};

} // namespace vidmora::test
