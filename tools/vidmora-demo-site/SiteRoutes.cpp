/*
 * Installs the site's routes on one httplib listener and answers them from the shared SiteState. A
 * video page sets a fresh session cookie; the JSON file list and the master playlists answer only
 * a request whose Referer is exactly that page's address and, where asked, whose cookie was issued
 * for that video. Stream files go to answerStream with the video's configured fault, HLS files
 * come from the renditions with faults chosen by the video kind and query parameters, and every
 * existing HLS file request is logged for /hls-log.
 */
#include "SiteRoutes.h"

#include "FaultyFile.h"
#include "HlsRangeFault.h"
#include "OtherPages.h"
#include "PageWriter.h"
#include "StreamResponder.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace vidmora::demosite {

namespace {

// Used for master and variant playlists alike.
const char* const playlistType = "application/vnd.apple.mpegurl";

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("not found\n", "text/plain");
}

void forbidden(httplib::Response& response) {
    response.status = 403;
    response.set_content("forbidden: open the video page first\n", "text/plain");
}

// The JSON list of files, with escaped slashes as the real site writes them.
std::string filesJson(const Video& video, const std::string& root) {
    std::string json = "[";
    for (const auto& quality : video.fileQualities) {
        std::string address = root + "/media/" + video.key + "/" + quality + "." + video.container;
        std::string escaped;
        for (char c : address) {
            escaped += c == '/' ? std::string("\\/") : std::string(1, c);
        }
        // Anything past the opening "[" means an object is already written and needs a comma
        // first.
        if (json.size() > 1) {
            json += ",";
        }
        // A numeric-quality video writes 720; the others write "720".
        const std::string q = video.numericQuality ? quality : "\"" + quality + "\"";
        json += "{\"defaultQuality\":false,\"format\":\"" + video.container + "\",\"videoUrl\":\"" +
                escaped + "\",\"quality\":" + q + ",\"remote\":true}";
    }
    return json + "]";
}

std::string contentTypeOfFile(const std::string& name) {
    if (name.ends_with(".ts")) {
        return "video/mp2t";
    }
    if (name.ends_with(".m4s")) {
        return "video/iso.segment";
    }
    if (name.ends_with(".mp4")) {
        return "video/mp4";
    }
    return "application/octet-stream";
}

} // namespace

SiteRoutes::SiteRoutes(SiteState& state, std::string scheme)
    : state_(state), scheme_(std::move(scheme)) {}

// Built from the Host header the client sent, so addresses in pages and the Referer check use the
// client's own spelling of the host and port; without Host it falls back to the local address and
// port.
std::string SiteRoutes::root(const httplib::Request& request) const {
    std::string host = request.get_header_value("Host");
    if (host.empty()) {
        host = request.local_addr + ":" + std::to_string(request.local_port);
    }
    return scheme_ + "://" + host;
}

bool SiteRoutes::mayFetchMedia(const httplib::Request& request, const std::string& key,
                               bool cookieNeeded) const {
    // An exact string match: a different host spelling, scheme or any query string makes the
    // request forbidden.
    if (request.get_header_value("Referer") != root(request) + pagePath(key)) {
        return false;
    }
    return !cookieNeeded || state_.sessions.accepts(request.get_header_value("Cookie"), key);
}

void SiteRoutes::install(httplib::Server& server) {
    const int delayMs = state_.options.delayMs;
    // The delay is copied into the handler; it runs before routing for every request, unknown
    // paths included, and Unhandled lets routing go on.
    server.set_pre_routing_handler([delayMs](const httplib::Request&, httplib::Response&) {
        if (delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (state_.options.verbose) {
        server.set_logger(
            [scheme = scheme_](const httplib::Request& request, const httplib::Response& response) {
                std::cerr << scheme << " " << request.method << " " << request.target << " -> "
                          << response.status << "\n";
            });
    }
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(listingPage(), "text/html; charset=utf-8");
    });
    server.Get("/vidmora.com/view_video.php",
               [this](const auto& request, auto& response) { page(request, response); });
    server.Get("/video/get_media",
               [this](const auto& request, auto& response) { getMedia(request, response); });
    // Each ([^/]+) captures one path segment, read below as request.matches[1] and [2].
    server.Get(R"(/media/([^/]+)/([^/]+))",
               [this](const auto& request, auto& response) { stream(request, response); });
    server.Get(R"(/hls/([^/]+)/([^/]+))",
               [this](const auto& request, auto& response) { hlsFile(request, response); });
    server.Get(R"(/fault/([^/]+))", [this](const auto& request, auto& response) {
        // The target of the Network stream fault's redirect.
        answerFaultyFile(request.matches[1], request, response, state_);
    });
    server.Get(R"(/hls-log/([^/]+))", [this](const auto& request, auto& response) {
        response.set_content(state_.hlsRequests.report(request.matches[1]), "text/plain");
    });
    server.Get(R"(/fault-ledger/([^/]+))", [this](const auto& request, auto& response) {
        response.set_content(state_.faultLedger.report(request.matches[1]), "text/plain");
    });
    installOtherPages(server, state_, scheme_);
    server.Get("/big.bin", [this](const httplib::Request& request, httplib::Response& response) {
        std::uint64_t length = state_.options.bigBytes;
        if (request.has_param("bytes")) {
            // strtoull gives 0 for text that is not a number, so "bytes=abc" yields an empty body.
            length = std::strtoull(request.get_param_value("bytes").c_str(), nullptr, 10);
        }
        answerPattern(length, response, state_);
    });
}

void SiteRoutes::page(const httplib::Request& request, httplib::Response& response) {
    const Video* video = findVideo(request.get_param_value("viewkey"));
    // An unknown viewkey gets a 404 and no cookie.
    if (!video) {
        notFound(response);
        return;
    }
    // Every page fetch issues a new token for this video; Path=/ makes it go with requests to
    // /video, /media and /hls.
    response.set_header("Set-Cookie", std::string(SessionStore::cookieName) + "=" +
                                          state_.sessions.issue(video->key) + "; Path=/; HttpOnly");
    response.set_content(videoPage(*video, root(request)), "text/html; charset=utf-8");
}

void SiteRoutes::getMedia(const httplib::Request& request, httplib::Response& response) {
    const Video* video = findVideo(request.get_param_value("v"));
    // An HLS-branch key is treated as unknown here, and the existence check comes before the
    // access check.
    if (!video || video->branch != Branch::Json) {
        notFound(response);
        return;
    }
    if (!mayFetchMedia(request, video->key, true)) {
        forbidden(response);
        return;
    }
    // Only after access is granted, this video gets a JSON text cut off inside the first videoUrl,
    // with status 200.
    if (video->pageFault == PageFault::BadMediaJson) {
        response.set_content("[{\"defaultQuality\":false,\"videoUrl\":\"http:\\/\\/",
                             "application/json");
        return;
    }
    response.set_content(filesJson(*video, root(request)), "application/json");
}

void SiteRoutes::stream(const httplib::Request& request, httplib::Response& response) {
    const Video* video = findVideo(request.matches[1]);
    if (!video || video->branch != Branch::Json) {
        notFound(response);
        return;
    }
    const std::string file = request.matches[2];
    // The quality is the name before the first dot: "720.mp4" gives "720".
    const std::string quality = file.substr(0, file.find('.'));
    // An empty faultQuality applies the fault to every quality; otherwise only the named one gets
    // it and the others stream normally. Every quality serves the same clip of the container.
    const bool faulty = video->faultQuality.empty() || video->faultQuality == quality;
    answerStream(*video, faulty ? video->streamFault : StreamFault::None,
                 state_.media.clip(video->container), root(request), request, response, state_);
}

void SiteRoutes::hlsFile(const httplib::Request& request, httplib::Response& response) {
    const Video* video = findVideo(request.matches[1]);
    const std::string name = request.matches[2];
    if (!video || video->branch != Branch::Hls) {
        notFound(response);
        return;
    }
    // Handed to the variant playlist so its entries point under /hls/KEY/.
    const std::string folderUrl = root(request) + "/hls/" + video->key + "/";
    if (name.starts_with("master-") && name.ends_with(".m3u8")) {
        // "master-" is 7 characters and ".m3u8" 5, so "master-480.m3u8" gives "480".
        const std::string quality = name.substr(7, name.size() - 12);
        // The high-quality request comes from a client without the page's cookies.
        const bool cookieNeeded = std::atoi(quality.c_str()) < 720;
        if (!mayFetchMedia(request, video->key, cookieNeeded)) {
            forbidden(response);
            return;
        }
        response.set_content(HlsRenditions::masterPlaylist(quality), playlistType);
        return;
    }
    if (name.starts_with("media-") && name.ends_with(".m3u8")) {
        // Each variant playlist fetch gets the next number of a counter shared by both listeners,
        // handed to mediaPlaylist; the run parameter of later file requests keys the hit counts
        // below.
        const std::string run = std::to_string(++state_.playlistFetches);
        HlsPlaylistFaults faults;
        faults.answer = request.get_param_value("answer");
        if (request.has_param("fail-segment")) {
            // atoi turns a missing or non-numeric value into 0.
            faults.failSegment = std::atoi(request.get_param_value("fail-segment").c_str());
            faults.failTimes = std::atoi(request.get_param_value("fail-times").c_str());
        }
        response.set_content(state_.hls.mediaPlaylist(video->hls, folderUrl, run, faults),
                             playlistType);
        return;
    }
    const std::string* data = state_.hls.file(video->hls, name);
    // Unknown files get a 404 before logging, so the log holds only files that exist.
    if (!data) {
        notFound(response);
        return;
    }
    const std::string range = request.get_header_value("Range");
    // Lines look like "seg-3.ts bytes=0-99", or "seg-3.ts -" without a Range header.
    state_.hlsRequests.add(video->key, name + " " + (range.empty() ? "-" : range));
    const std::string run = video->key + "/" + request.get_param_value("run") + "/" + name;
    // The count is kept per video, run and file, and is only touched when fail is given; the
    // request gets a 500 while the count hit returns is below the fail value.
    if (request.has_param("fail") &&
        state_.hits.hit(run) < std::atoi(request.get_param_value("fail").c_str())) {
        response.status = 500;
        response.set_content("segment failed on purpose\n", "text/plain");
        return;
    }
    if (video->hls == HlsKind::WrongRange) {
        // The last argument tells whether hit returned 0 for this exact run, file and Range.
        AnswerHlsRange(*data, HlsRangeFaultNamed(request.get_param_value("answer")),
                       state_.hits.hit(run + "/" + range) == 0, request, response);
        return;
    }
    const std::string segment = "seg-";
    // The rendition's failing segment answers 500 every time.
    if (video->hls == HlsKind::FailingSegment &&
        name == segment + std::to_string(HlsRenditions::failingSegment) + ".ts") {
        response.status = 500;
        response.set_content("segment failed\n", "text/plain");
        return;
    }
    // The counter key is per video and run, not per file, and hit is only called for the flaky
    // segment's own requests; it fails while that count is below 2.
    if (video->hls == HlsKind::FlakySegment &&
        name == segment + std::to_string(HlsRenditions::flakySegment) + ".ts" &&
        state_.hits.hit(video->key + "/" + request.get_param_value("run")) < 2) {
        response.status = 500;
        response.set_content("segment failed, try again\n", "text/plain");
        return;
    }
    // Any other file is sent whole, its type taken from the name's suffix.
    response.set_content(*data, contentTypeOfFile(name));
}

} // namespace vidmora::demosite
