/*
 * Serves a plain web site under /other/, beside the video site. installOtherPages registers the
 * routes: fixed files from the media library, HLS through answerHls and SiteState's HlsRenditions,
 * and HTML pages built by pageAt. rootOf derives the absolute site address from the Host header or
 * the listener's address, for pages and playlists that need absolute URLs. otherPages is the fixed
 * list shown in the listing; an .html path that pageAt does not know answers 404. The routes
 * capture `state` by reference, so it must outlive the server.
 */
#include "OtherPages.h"

namespace vidmora::demosite {

namespace {

const char* const playlistType = "application/vnd.apple.mpegurl";
const char* const htmlType = "text/html; charset=utf-8";

std::string rootOf(const httplib::Request& request, const std::string& scheme) {
    std::string host = request.get_header_value("Host");
    if (host.empty()) {
        host = request.local_addr + ":" + std::to_string(request.local_port);
    }
    return scheme + "://" + host;
}

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("not found\n", "text/plain");
}

// The master playlist, its variant playlists and their TS segments.
void answerHls(const httplib::Request& request, httplib::Response& response, const SiteState& state,
               const std::string& scheme) {
    // The route's single path segment, which never contains "/".
    const std::string name = request.matches[1];
    // Its variants media-480.m3u8, -alt and -low are all answered by the next branch.
    if (name == "master.m3u8") {
        response.set_content(HlsRenditions::masterPlaylist("480"), playlistType);
        return;
    }
    // Every media-*.m3u8 name gets the same plain TS playlist, with run "0" and no faults, so its
    // segment URIs are bare relative names.
    if (name.starts_with("media-") && name.ends_with(".m3u8")) {
        response.set_content(
            state.hls.mediaPlaylist(HlsKind::Ts, rootOf(request, scheme) + "/other/hls/", "0"),
            playlistType);
        return;
    }
    // Anything else must be a TS segment file such as seg-0.ts.
    const std::string* data = state.hls.file(HlsKind::Ts, name);
    if (data == nullptr) {
        notFound(response);
        return;
    }
    response.set_content(*data, "video/mp2t");
}

// Head and body go in as given; callers supply already escaped HTML.
std::string html(const std::string& head, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" + head +
           "</head>\n<body>\n" + body + "</body>\n</html>\n";
}

// The page at `path`, with `root` ("http://127.0.0.1:PORT") for its absolute addresses;
// empty when there is none.
std::string pageAt(const std::string& path, const std::string& root) {
    // Matched against the request path, so a query string does not change the page.
    if (path == "/other/html5.html") {
        return html("<title>Harbour at Dusk</title>\n",
                    "<video controls width=\"320\" poster=\"poster.jpg\">\n"
                    "  <source src=\"stream.mpd\" type=\"application/dash+xml\">\n"
                    "  <source src=\"clip.mp4\" type=\"video/mp4\">\n"
                    "  Your browser does not play videos.\n"
                    "</video>\n");
    }
    // og:video needs the absolute address, so it is built from `root`.
    if (path == "/other/og.html") {
        return html("<meta property=\"og:title\" content=\"Lighthouse &amp; Waves\">\n"
                    "<meta property=\"og:type\" content=\"video.other\">\n"
                    "<meta property=\"og:video\" content=\"" +
                        root +
                        "/other/clip.mp4\">\n<meta property=\"og:video:type\" "
                        "content=\"video/mp4\">\n",
                    "<p>A clip of the coast.</p>\n");
    }
    if (path == "/other/jsonld.html") {
        return html("<title>Morning Market</title>\n"
                    "<script type=\"application/ld+json\">\n"
                    "{\"@context\":\"https://schema.org\",\"@graph\":[{\"@type\":\"WebPage\","
                    "\"name\":\"Market\"},{\"@type\":\"VideoObject\",\"name\":\"Morning Market\","
                    "\"contentUrl\":\"/other/hls/master.m3u8\",\"uploadDate\":\"2026-01-05\"}]}\n"
                    "</script>\n",
                    "<p>The market at six.</p>\n");
    }
    if (path == "/other/relative/page.html") {
        return html("<title>Relative Road</title>\n",
                    "<video src=\"../clip.mp4\" controls></video>\n");
    }
    // The base address makes "Based%20Clip.mp4" resolve under /other/files/, which serves the clip
    // for any name, next to javascript: and data: addresses.
    if (path == "/other/base.html") {
        return html("<title>Based Elsewhere</title>\n<base href=\"/other/files/\">\n",
                    "<video src=\"javascript:void(0)\"></video>\n"
                    "<p><a href=\"data:video/mp4;base64,AAAA\">inline</a> "
                    "<a href=\"Based%20Clip.mp4\">Download the clip</a></p>\n");
    }
    if (path == "/other/nothing.html") {
        return html("<title>Nothing Here</title>\n",
                    "<p>Just words, and a <a href=\"/other/og.html\">link</a>.</p>\n");
    }
    if (path == "/other/dead-link.html") {
        return html("<title>Gone Clip</title>\n"
                    "<meta property=\"og:video:url\" content=\"/other/missing.mp4\">\n",
                    "<p>This clip was removed.</p>\n");
    }
    if (path == "/other/scripted.html") {
        return html("<title>Player Only</title>\n"
                    "<script src=\"/other/player.js\"></script>\n",
                    "<div id=\"player\"><video id=\"screen\"></video></div>\n"
                    "<noscript>Turn on JavaScript to watch this video.</noscript>\n");
    }
    // The route turns an empty page into a 404.
    return {};
}

} // namespace

// Built once on first call. The about texts hold HTML entities because otherPagesListing inserts
// them unescaped.
const std::vector<OtherPage>& otherPages() {
    static const std::vector<OtherPage> pages{
        {"/other/clip.mp4", "a plain media file (video/mp4)"},
        {"/other/download?id=harbour", "octet-stream with a Content-Disposition file name"},
        {"/other/hls/master.m3u8", "an HLS master playlist"},
        {"/other/stream.mpd", "a DASH manifest"},
        {"/other/html5.html", "&lt;video&gt; with a DASH and an MP4 &lt;source&gt;"},
        {"/other/og.html", "Open Graph only"},
        {"/other/jsonld.html", "JSON-LD VideoObject naming the HLS playlist"},
        {"/other/relative/page.html", "a relative &lt;video src&gt;"},
        {"/other/base.html", "a &lt;base&gt; address and a link to a media file"},
        {"/other/nothing.html", "no video"},
        {"/other/dead-link.html", "metadata naming a 404"},
        {"/other/scripted.html", "a player its scripts build"},
    };
    return pages;
}

// Paths and descriptions are inserted as they are.
std::string otherPagesListing() {
    std::string list = "<h2>Other sites</h2>\n<ul>\n";
    for (const auto& page : otherPages()) {
        list += "<li><a href=\"" + page.path + "\">" + page.path + "</a> " + page.about + "</li>\n";
    }
    return list + "</ul>\n";
}

void installOtherPages(httplib::Server& server, SiteState& state, const std::string& scheme) {
    server.Get("/other/clip.mp4", [&state](const httplib::Request&, httplib::Response& response) {
        response.set_content(state.media.clip("mp4"), "video/mp4");
    });
    // Any name below /other/files/ returns the same MP4 clip.
    server.Get(R"(/other/files/(.+))",
               [&state](const httplib::Request&, httplib::Response& response) {
                   response.set_content(state.media.clip("mp4"), "video/mp4");
               });
    server.Get("/other/download", [&state](const httplib::Request& request,
                                           httplib::Response& response) {
        // Only id=harbour is known; a missing id reads as empty and gets 404.
        if (request.get_param_value("id") != "harbour") {
            notFound(response);
            return;
        }
        response.set_header("Content-Disposition", "attachment; filename=\"Harbour Lights.mp4\"");
        response.set_content(state.media.clip("mp4"), "application/octet-stream");
    });
    // A static, empty DASH manifest: it names the format but carries no periods.
    server.Get("/other/stream.mpd", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<?xml version=\"1.0\"?>\n<MPD "
                             "xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\"></MPD>\n",
                             "application/dash+xml");
    });
    // `scheme` is copied into the handler, while `state` is shared by reference.
    server.Get(R"(/other/hls/([^/]+))", [&state, scheme](const auto& request, auto& response) {
        answerHls(request, response, state, scheme);
    });
    // Matches any .html below /other/, nested ones such as relative/page.html included; pageAt
    // decides which exist.
    server.Get(R"(/other/.+\.html)",
               [&state, scheme](const httplib::Request& request, httplib::Response& response) {
                   const std::string page = pageAt(request.path, rootOf(request, scheme));
                   if (page.empty()) {
                       notFound(response);
                       return;
                   }
                   response.set_content(page, htmlType);
               });
}

} // namespace vidmora::demosite
