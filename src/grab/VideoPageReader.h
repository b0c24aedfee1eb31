#pragma once

#include <string>
#include <string_view>

namespace vidmora {

// What an ordinary web page says about its video.
struct PageVideo {
    // The absolute http or https address of the video: the first usable of, in this order,
    // og:video:secure_url, og:video:url, og:video, twitter:player:stream, a <video src>
    // or a <source src> with a video type or a media extension, a JSON-LD VideoObject's
    // contentUrl, and a link (<a href>, <link href>) to an .m3u8 or media file. Relative
    // addresses are resolved against the page's <base> (itself resolved against the page)
    // or the page. Empty when none is usable.
    std::string address;
    // The raw title: og:title, else the text of <title>.
    std::string title;
    // No address, but the page shows a player its scripts build: a <video> without a usable
    // source, or a <noscript> element.
    bool needsScripts = false;
};

// Reads `page`, fetched from `pageAddress`, in time linear in its length; nothing in it
// is run. An address that is longer than kMaxAddressBytes, or whose scheme is not http or
// https (javascript:, data:, blob:, ...), is not usable.
PageVideo ReadVideoPage(std::string_view page, const std::string& pageAddress);

} // namespace vidmora
