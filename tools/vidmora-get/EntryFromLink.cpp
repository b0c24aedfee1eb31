#include "EntryFromLink.h"

#include "download/HttpClient.h"
#include "download/set_proxy.h"
#include "intake/CleanTitle.h"
#include "intake/LinkIntake.h"

#include <cstdio>

namespace vidmora::get {

namespace {

// The hidden --stream-url road: the stream is measured as the grabber measures a JSON
// page's file; an address naming a playlist is taken as one.
std::optional<TItem> DirectEntry(const GetOptions& options) {
    TItem item;
    item.enabled = 1;
    item.link = options.link.empty() ? options.streamUrl : options.link;
    item.url = options.streamUrl;
    item.title = options.link.empty() ? "video" : options.link;
    item.filename = item.title;
    item.status = kStatusReady;
    if (item.url.find(".m3u8") != std::string::npos) {
        item.size = kSizePlaylist;
        return item;
    }
    try {
        HttpClient client;
        set_proxy(client, ProxySettings{});
        if (!options.caFile.empty()) {
            client.setCaFile(options.caFile);
        }
        item.size = client.head(item.url);
    } catch (const HttpError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return std::nullopt;
    }
    return item;
}

// Fills the entry from its page, as the grabber does for Add; false when it failed.
bool GrabPage(TItem& item, const GetOptions& options) {
    (void)item;
    (void)options;
    std::fprintf(stderr, "Page grabbing is not available yet\n");
    return false;
}

// Takes the high-quality stream when asked and the page has one.
void ChooseQuality(TItem& item, bool hq) {
    if (!hq) {
        return;
    }
    if (item.url_hq.empty()) {
        std::fprintf(stderr, "No high-quality stream on this page; taking the standard one\n");
        return;
    }
    item.url = item.url_hq;
    item.size = item.size_hq;
}

} // namespace

std::optional<TItem> EntryFromLink(const GetOptions& options) {
    if (!options.streamUrl.empty()) {
        return DirectEntry(options);
    }
    const IntakeDecision decision = DecideLink(options.link, {});
    for (const std::string& message : decision.messages) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    if (!decision.accepted) {
        return std::nullopt;
    }
    TItem item;
    item.enabled = 1;
    item.link = decision.linkText;
    item.server = decision.serviceCode;
    if (!GrabPage(item, options) || item.title.empty()) {
        return std::nullopt;
    }
    item.title = CleanTitle(item.title);
    item.filename = item.title;
    item.status = kStatusReady;
    ChooseQuality(item, options.hq);
    return item;
}

} // namespace vidmora::get
