/*
 * Fills a download entry for a link that no service reader claims. run hands the trimmed link to
 * readLink, which probes it once. readLink either takes the answer as a stream through takeStream
 * or reads it as a page and probes the video address found there. takePlaylist picks a playlist's
 * address. Each step returns a refusal reason instead of filling the entry, and run turns a
 * reason, or any exception, into one report.
 */
#include "grab/TDirectGrabThread.h"

#include "grab/GrabLimits.h"
#include "grab/HlsVariants.h"
#include "grab/MediaAnswer.h"
#include "grab/VideoPageReader.h"
#include "intake/DecodeName.h"
#include "intake/LinkIntake.h"
#include "intake/WebAddress.h"
#include "net/UrlResolve.h"
#include "text/ShowableText.h"
#include "text/Trim.h"

namespace vidmora {
namespace {

// The link's answer may be a whole page, so it gets the page cap; a video address found on the
// page gets the media-response cap.
const HttpClient::BodyCap kLinkCap{GrabLimits::kPageBytes, "the page"};
const HttpClient::BodyCap kPageVideoCap{GrabLimits::kMediaResponseBytes, "the page's video answer"};

// The title of a file without a page: the name the server gives it, else the name in its
// address (before or after redirects), else its host.
std::string fileTitle(const std::string& address, const ProbedAnswer& answer) {
    for (const std::string& name :
         {answer.dispositionName, AddressFileName(address), AddressFileName(answer.finalAddress)}) {
        if (std::string title = TrimLowCodes(WithoutExtension(name)); !title.empty()) {
            return title;
        }
    }
    return AddressHost(address);
}

} // namespace

TDirectGrabThread::TDirectGrabThread(TItem entry, HttpClientSettings client, GrabReporter& reporter)
    : GrabThread(std::move(entry), std::move(client), reporter) {}

TDirectGrabThread::~TDirectGrabThread() {
    StopAndJoin();
}

void TDirectGrabThread::run() {
    std::optional<std::string> refusal;
    try {
        refusal = readLink(TrimLowCodes(entry_.link));
    } catch (const std::exception& error) {
        // A cap met, an address too long, a playlist that cannot be read.
        refusal = error.what();
    }
    if (refusal) {
        // Clearing title and url marks the entry as refused; the early return keeps the defaults
        // below for filled entries only.
        entry_.title.clear();
        entry_.url.clear();
        report(std::string(kRefusalMessage) + "\r\n" + ShowableText(*refusal));
        Terminate();
        return;
    }
    entry_.views.clear();
    entry_.favorited.clear();
    entry_.Length = "unknown";
}

std::optional<std::string> TDirectGrabThread::readLink(const std::string& link) {
    HttpClient client;
    newClient(client, client_.forRequest(kUserAgent, ""));
    ProbedAnswer answer;
    try {
        answer = ProbeAnswer(client, link, kLinkCap);
    } catch (const HttpError& error) {
        // Only HttpError becomes a reason here; other exceptions travel up to run's catch.
        return std::string(error.what());
    }
    if (answer.media || IsPlaylistAnswer(answer.contentType, answer.body) ||
        IsDashAnswer(answer.contentType, answer.body)) {
        // A stream at the link itself gets an empty title, so takeStream names it from the file.
        return takeStream(link, answer, "");
    }

    const PageVideo video = ReadVideoPage(answer.body, answer.finalAddress);
    if (video.address.empty()) {
        return std::string(video.needsScripts ? kNeedsScripts : kNoVideo);
    }
    HttpClient videoClient;
    // This client gets the page's final address as forRequest's second argument, where the link's
    // client got an empty string.
    newClient(videoClient, client_.forRequest(kUserAgent, answer.finalAddress));
    ProbedAnswer videoAnswer;
    try {
        videoAnswer = ProbeAnswer(videoClient, video.address, kPageVideoCap);
    } catch (const HttpError& error) {
        return "the page's video cannot be fetched: " + std::string(error.what());
    }
    return takeStream(video.address, videoAnswer, _decode_name(video.title));
}

std::optional<std::string> TDirectGrabThread::takeStream(const std::string& address,
                                                         const ProbedAnswer& answer,
                                                         const std::string& title) {
    if (answer.media) {
        entry_.url = address;
        entry_.size = answer.length;
    } else if (IsPlaylistAnswer(answer.contentType, answer.body)) {
        if (auto refusal = takePlaylist(address, answer)) {
            return refusal;
        }
    } else if (IsDashAnswer(answer.contentType, answer.body)) {
        return std::string(kDash);
    } else {
        return std::string(kNoVideo);
    }
    // A page title that decodes to nothing also falls back to fileTitle.
    entry_.title = title.empty() ? fileTitle(address, answer) : title;
    return std::nullopt;
}

std::optional<std::string> TDirectGrabThread::takePlaylist(const std::string& address,
                                                           const ProbedAnswer& answer) {
    // The variant choice of the primary site's streams: the first, whatever its bandwidth.
    // Its line is resolved as a browser would, against where the playlist came from.
    const std::string variants = StreamVariants(answer.body, "");
    if (!variants.empty()) {
        entry_.url = ResolveUrl(answer.finalAddress,
                                TrimLowCodes(variants.substr(0, variants.find("\r\n"))));
    } else if (answer.body.find("#EXTINF") != std::string::npos) {
        // The requested address is kept here, not the final one after redirects.
        entry_.url = address; // a media playlist: its segments are the stream
    } else {
        return std::string(kEmptyPlaylist);
    }
    // Both branches must end in a web address; a variant line that resolves to anything else is
    // refused like an empty playlist.
    if (!IsWebAddress(entry_.url)) {
        return std::string(kEmptyPlaylist);
    }
    entry_.size = kSizePlaylist;
    return std::nullopt;
}

} // namespace vidmora
