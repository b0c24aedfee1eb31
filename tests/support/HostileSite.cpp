/*
 * Serves, through a LocalHttpServer, pages and media built to strain a downloader: each named page
 * points to a media route that never ends, grows huge, or comes with a title of control codes. The
 * constructor registers the page route and every media route and only then starts the server,
 * because routes must exist before start(). Handlers build absolute addresses with url() at
 * request time, once the bound port is known. Endless answers come from SendForever, which stops
 * only when a write to the client fails.
 */
#include "support/HostileSite.h"

#include <algorithm>
#include <map>

namespace vidmora::test {
namespace {

// Sends `block` again and again until the client hangs up.
void SendForever(httplib::Response& res, const std::string& head, std::string block) {
    // The provider is called again and again with a growing offset: the first call sends the head
    // and every later call sends the block. It never marks the answer done, so the body has no end
    // until a failed write returns false.
    res.set_chunked_content_provider(
        "text/plain",
        [head, block = std::move(block)](std::size_t offset, httplib::DataSink& sink) {
            return offset == 0 ? sink.write(head.data(), head.size())
                               : sink.write(block.data(), block.size());
        });
}

// A page as the grabber reads it: a title and one media variable.
std::string Page(const std::string& title, const std::string& mediaAddress) {
    // The page sets media_0 to src0, and src0 holds the quoted media address.
    return "<html><head><title>" + title + "</title></head><body><script>var media_0=src0;" +
           "src0=\"" + mediaAddress + "\";</script></body></html>";
}

std::string MasterPlaylist(const std::string& variant) {
    return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + variant + "\n";
}

std::string MediaPlaylist(const std::string& keyLine, const std::string& segment) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:2\n" + keyLine + "#EXTINF:2,\n" + segment +
           "\n#EXT-X-ENDLIST\n";
}

} // namespace

const std::string HostileSite::kControlTitle = "\x07\x1b../../x\b\x7f";

HostileSite::HostileSite() {
    addPages();
    addMedia();
    // Starting after both add calls puts every route in place before the first request can arrive.
    server_.start();
}

std::string HostileSite::pageUrl(const std::string& name) const {
    return url("/vidmora.com/view_video.php?viewkey=" + name);
}

void HostileSite::addPages() {
    server_.routes().Get(
        "/vidmora.com/view_video.php", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.get_param_value("viewkey");
            if (name == "endless-page") {
                // The head opens a title that the 64 KiB blocks of 'a' never close, so a reader
                // waiting for the end of the title keeps reading.
                SendForever(res, "<html><head><title>", std::string(64 * 1024, 'a'));
                return;
            }
            // The map is rebuilt on each request because url() needs the port, which is set only
            // once start() has bound it.
            const std::map<std::string, std::string> media = {
                {"endless-media", url("/video/get_media?endless")},
                {"long-address", url("/") + std::string(9 * 1024, 'a')},
                {"many-variants", url("/hls/many.m3u8")},
                {"control-title", url("/video/get_media?small")},
                {"endless-key", url("/hls/master.m3u8?endless-key")},
                {"endless-segment", url("/hls/master.m3u8?endless-segment")},
                {"endless-playlist", url("/hls/master.m3u8?endless-playlist")},
            };
            const auto found = media.find(name);
            if (found == media.end()) {
                // Any viewkey outside the map, including none at all, gets an empty 404.
                res.status = 404;
                return;
            }
            // Only control-title gets the raw escape codes; every other page's title is its case
            // name.
            const std::string title = name == "control-title" ? kControlTitle : name;
            res.set_content(Page(title, found->second), "text/html");
        });
}

void HostileSite::addMedia() {
    auto& routes = server_.routes();
    routes.Get("/video/get_media", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("endless")) {
            // The body opens a JSON array with "[" and then repeats one element that ends in a
            // comma, so the array never closes.
            SendForever(res, "[", R"({"videoUrl":"x","quality":"480"},)");
            return;
        }
        res.set_content(R"([{"videoUrl":")" + url("/file.mp4") + R"(","quality":"480"}])",
                        "application/json");
    });
    routes.Get("/file.mp4", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'v'), "video/mp4");
    });
    routes.Get("/hls/many.m3u8", [](const httplib::Request&, httplib::Response& res) {
        std::string playlist = "#EXTM3U\n";
        // Builds 1001 variant lines, v0.m3u8 through v1000.m3u8, all with the same bandwidth.
        for (int i = 0; i < 1001; ++i) {
            playlist += "#EXT-X-STREAM-INF:BANDWIDTH=1\nv" + std::to_string(i) + ".m3u8\n";
        }
        res.set_content(playlist, "application/vnd.apple.mpegurl");
    });
    routes.Get("/hls/master.m3u8", [](const httplib::Request& req, httplib::Response& res) {
        // The master passes its first query key on, so "?endless-key" points to
        // media.m3u8?endless-key; a request with no parameter points to "media.m3u8?".
        const std::string kind = req.params.empty() ? "" : req.params.begin()->first;
        res.set_content(MasterPlaylist("media.m3u8?" + kind), "application/vnd.apple.mpegurl");
    });
    routes.Get("/hls/media.m3u8", [](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("endless-playlist")) {
            // Repeats discontinuity tags and never sends an end-list tag.
            SendForever(res, "#EXTM3U\n", "#EXT-X-DISCONTINUITY\n");
        } else if (req.has_param("endless-key")) {
            res.set_content(
                MediaPlaylist("#EXT-X-KEY:METHOD=AES-128,URI=\"endless.key\"\n", "small.ts"),
                "application/vnd.apple.mpegurl");
        } else {
            // Every other kind, endless-segment among them, gets a playlist whose one segment is
            // endless.ts.
            res.set_content(MediaPlaylist("", "endless.ts"), "application/vnd.apple.mpegurl");
        }
    });
    routes.Get("/hls/endless.key", [](const httplib::Request&, httplib::Response& res) {
        // Sends a one-byte "k" and then 64 KiB blocks without end, so no key ever completes.
        SendForever(res, "k", std::string(64 * 1024, 'k'));
    });
    routes.Get("/hls/endless.ts", [](const httplib::Request&, httplib::Response& res) {
        // Each block is 1024 MPEG-TS packets of 188 bytes filled with 'G', the packet sync byte.
        SendForever(res, "G", std::string(188 * 1024, 'G'));
    });
    routes.Get("/hls/small.ts", [](const httplib::Request&, httplib::Response& res) {
        // Sends 16 packets of 188 bytes, 3008 bytes in all, as a short segment that ends.
        res.set_content(std::string(16 * 188, 'G'), "video/mp2t");
    });
}

} // namespace vidmora::test
