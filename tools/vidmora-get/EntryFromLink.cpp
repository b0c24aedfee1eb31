#include "EntryFromLink.h"

#include "StopSignal.h"
#include "grab/GrabReporter.h"
#include "grab/GrabThreadFor.h"
#include "intake/LinkIntake.h"
#include "intake/MakeEntryReady.h"
#include "net/ConfigureHttpClient.h"
#include "net/HttpClient.h"
#include "text/ShowableText.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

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
    if (item.url.find(".m3u8") != std::string::npos) {
        item.size = kSizePlaylist;
        return item;
    }
    try {
        HttpClient client;
        ConfigureHttpClient(client, options.client);
        item.size = client.head(item.url);
    } catch (const HttpError& error) {
        std::fprintf(stderr, "%s\n", ShowableText(error.what()).c_str());
        return std::nullopt;
    }
    return item;
}

// The grabber's message boxes, as lines on stderr.
class StderrReporter : public GrabReporter {
public:
    void showError(const std::string& caption, const std::string& text) override {
        // The box's "\r\n" becomes a plain line break.
        std::string lines;
        for (char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), lines.c_str());
    }

private:
    std::mutex mutex_;
};

struct GrabOutcome {
    TItem item;
    bool failed = false; // the grabber reported a failed request (it marked itself terminated)
};

// Fills the entry from its page, as the grabber does for Add. Ctrl-C gives the grab up.
GrabOutcome GrabPage(const TItem& item, const GetOptions& options) {
    StderrReporter reporter;
    const std::unique_ptr<GrabThread> grab = GrabThreadFor(item, options.client, reporter);
    grab->Start();
    while (!grab->Finished()) {
        if (StopSignalled()) {
            grab->Abort();
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {grab->Result(), grab->Terminated()};
}

// Add keeps a titled entry whose stream request failed, for a later try from the list.
// Here there is no list: after a failure only the high-quality stream may still be taken,
// when it was asked for and measured; anything else would request a failed address again.
bool UsableAfterFailure(const TItem& item, bool hq) {
    return hq && !item.url_hq.empty();
}

// Takes the high-quality stream when asked and the page has one.
void ChooseQuality(TItem& item, bool hq) {
    if (!hq) {
        return;
    }
    if (!UseHighQuality(item)) {
        std::fprintf(stderr, "No high-quality stream on this page; taking the standard one\n");
    }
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
    const GrabOutcome grabbed = GrabPage(item, options);
    item = grabbed.item;
    if (item.title.empty() || (grabbed.failed && !UsableAfterFailure(item, options.hq))) {
        return std::nullopt; // the grabber has said why, or the run was interrupted
    }
    ChooseQuality(item, options.hq);
    return item;
}

} // namespace vidmora::get
