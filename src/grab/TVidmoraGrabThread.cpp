/*
 * Fetches the entry's page, takes its title and media address from it, requests that address with
 * the same client so the page's cookies go along, then fills the stream addresses and sizes. When
 * the media address contains "/video/get_media", jsonBranch reads a media list and asks for sizes
 * with HEAD requests; otherwise hlsBranch takes the first variant of the master playlists for the
 * standard and the high-quality address. A failed request reports its text and a code, then
 * terminates the run. A cleared or missing title leads to the server-error report at the end of
 * run, and only a run not terminated gets its view count and length.
 */
#include "grab/TVidmoraGrabThread.h"

#include "grab/GrabLimits.h"
#include "grab/HlsVariants.h"
#include "grab/MediaList.h"
#include "grab/PageReader.h"
#include "intake/DecodeName.h"
#include "intake/Replacement.h"
#include "net/ConfigureHttpClient.h"
#include "text/ShowableText.h"
#include "text/Trim.h"

#include <optional>

namespace vidmora {
namespace {

// The normal and the high-quality media requests both use this one cap.
const HttpClient::BodyCap kMediaResponseCap{GrabLimits::kMediaResponseBytes, "the media response"};

// The first variant of a master playlist fetched from `address`; none when it has none.
std::optional<std::string> FirstVariant(const std::string& playlist, const std::string& address) {
    const std::string variants = StreamVariants(playlist, UrlBase(address));
    if (variants.empty()) {
        return std::nullopt;
    }
    // Variants come back joined by CRLF, so the text before the first CRLF is the first variant;
    // with no CRLF, find gives npos and substr keeps the whole string.
    return variants.substr(0, variants.find("\r\n"));
}

} // namespace

TVidmoraGrabThread::TVidmoraGrabThread(TItem entry, HttpClientSettings client,
                                       GrabReporter& reporter)
    : GrabThread(std::move(entry), std::move(client), reporter) {}

TVidmoraGrabThread::~TVidmoraGrabThread() {
    // Stopping here, in the derived destructor, keeps link_ alive while run may still be using it;
    // the base's destructor only runs after this one.
    StopAndJoin();
}

std::string TVidmoraGrabThread::getOrReport(HttpClient& client, const std::string& url,
                                            const HttpClient::BodyCap& cap, const char* code) {
    // An empty address is turned into an HttpError so that it takes the same report path. Only
    // HttpError is caught; any other exception passes on to run.
    try {
        if (url.empty()) {
            throw HttpError("No address to request");
        }
        return client.get(url, cap);
    } catch (const HttpError& error) {
        // The report is the error text made showable, a CRLF, then the caller's code, such as
        // "Error22" for the page or "Error3" for a media response.
        report(ShowableText(error.what()) + "\r\n" + code);
        Terminate();
        return {};
    }
}

void TVidmoraGrabThread::run() {
    link_ = TrimLowCodes(entry_.link);
    std::string page;
    try {
        HttpClient client1;
        // The page request passes empty strings for both request-specific values.
        newClient(client1, client_.forRequest("", ""));
        page = getOrReport(client1, link_, {GrabLimits::kPageBytes, "the page"}, "Error22");

        // The raw title is decoded with the primary table, then every kTitleSuffix is removed in
        // any letter case.
        entry_.title = _decode_name(TextBetween(page, "<title>", "</title>"));
        entry_.title = ReplaceAll(entry_.title, kTitleSuffix, "", LetterCase::Any);

        const std::vector<std::string> qualities = QualityList(page);
        // The media address of the standard quality; stopToken lets MediaAddress give up once the
        // thread is asked to stop.
        const std::string mediaAddress = MediaAddress(page, StandardIndex(qualities), stopToken());

        // The same client, so that the page's cookies go with the media request.
        ConfigureHttpClient(client1, client_.forRequest(kMediaUserAgent, link_));
        const std::string mediaResponse =
            getOrReport(client1, mediaAddress, kMediaResponseCap, "Error3");

        // This substring alone chooses between the JSON media list and the HLS playlist reading.
        if (mediaAddress.find("/video/get_media") != std::string::npos) {
            jsonBranch(mediaResponse);
        } else {
            hlsBranch(page, qualities, mediaAddress, mediaResponse);
        }

        // A terminated run leaves favorited and views untouched.
        if (!Terminated()) {
            entry_.favorited.clear();
            entry_.views = TextBetween(page, "<span class=\"count\">", "</");
        }
    } catch (const GrabLimitError& error) {
        // Said before the dialog that drops the entry, so that the user learns why.
        report(error.what());
        // A cleared title leads to the server-error report below.
        entry_.title.clear();
    } catch (const std::exception&) {
        // Anything unreadable in the page or the media response: the entry is dropped.
        entry_.title.clear();
    }

    // This also covers a page with no title at all and the exception paths above, which clear the
    // title.
    if (entry_.title.empty()) {
        report(kServerErrorText);
        Terminate();
    }
    if (!Terminated()) {
        entry_.Length = "unknown";
    }
}

void TVidmoraGrabThread::hlsBranch(const std::string& page,
                                   const std::vector<std::string>& qualities,
                                   const std::string& mediaAddress,
                                   const std::string& mediaResponse) {
    if (const auto variant = FirstVariant(mediaResponse, mediaAddress)) {
        entry_.url = *variant;
        entry_.size = kSizePlaylist;
    }

    // A negative index means the page offers no high quality, and url_hq stays as it was.
    const int hqIndex = HighQualityIndex(qualities);
    if (hqIndex < 0) {
        return;
    }
    const std::string hqAddress = MediaAddress(page, hqIndex, stopToken());
    HttpClient client2;
    newClient(client2, client_.forRequest(kHqMediaUserAgent, link_));
    // A failure reports "Error3" and terminates; the empty response then yields no variant, so
    // url_hq is not set.
    const std::string hqResponse = getOrReport(client2, hqAddress, kMediaResponseCap, "Error3");
    if (const auto variant = FirstVariant(hqResponse, hqAddress)) {
        entry_.url_hq = *variant;
        entry_.size_hq = kSizePlaylist;
    }
}

void TVidmoraGrabThread::jsonBranch(const std::string& mediaResponse) {
    const MediaChoice choice = ReadMediaList(mediaResponse);
    entry_.url = choice.url;
    entry_.url_hq = choice.url_hq;

    {
        // The size of the standard stream comes from a HEAD request; an empty address or any
        // HttpError reports "Error2" and ends the run.
        HttpClient client3;
        newClient(client3, client_.forRequest(kSizeUserAgent, ""));
        try {
            if (entry_.url.empty()) {
                throw HttpError("No address to request");
            }
            entry_.size = client3.head(entry_.url);
        } catch (const HttpError& error) {
            report(ShowableText(error.what()) + "\r\n" + "Error2");
            Terminate();
        }
    }

    // The high quality is optional: a failed HEAD drops url_hq silently instead of ending the run.
    if (!entry_.url_hq.empty()) {
        HttpClient client4;
        newClient(client4, client_.forRequest(kHqSizeUserAgent, ""));
        try {
            entry_.size_hq = client4.head(entry_.url_hq);
        } catch (const HttpError&) {
            entry_.url_hq.clear();
        }
    }
}

} // namespace vidmora
