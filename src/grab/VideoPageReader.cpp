/*
 * Scans the page's tags once. A Collector keeps, for each source, up to 32 candidate addresses in
 * page order, along with the first <base>, <title>, og:title and og:video:type and whether a
 * <video> or <noscript> appeared. result then walks the sources in enum order and keeps the first
 * candidate that resolves to an http or https address. Most candidates are string_views into the
 * page, so the page must outlive the Collector, which ReadVideoPage ensures by doing both within
 * one call.
 */
#include "grab/VideoPageReader.h"

#include "grab/HtmlTags.h"
#include "grab/JsonLdVideo.h"
#include "grab/MediaAnswer.h"
#include "intake/AsciiCase.h"
#include "intake/WebAddress.h"
#include "net/UrlResolve.h"
#include "text/Trim.h"

#include <array>
#include <optional>
#include <vector>

namespace vidmora {
namespace {

// Where a candidate address was found, best first.
enum Source : std::size_t {
    // The order of these values is the priority result uses; reordering them changes which address
    // wins.
    kOgSecureUrl,
    kOgUrl,
    kOgVideo,
    kTwitterStream,
    kVideoElement,
    kJsonLd,
    kMediaLink,
    // Not a source: it is the count, and it sizes candidates_.
    kSourceCount,
};

// A page may name any number of candidates; the first few of each kind are plenty.
constexpr std::size_t kCandidatesPerSource = 32;
// The longest attribute value that can still decode to an address within the cap, with
// room for blanks around it and references in it.
constexpr std::size_t kMaxRawBytes = 8 * kMaxAddressBytes;

// Trimmed and lower-cased first, so " Video/MP4" counts; "application/vnd.apple.mpegurl" counts
// through "mpegurl".
bool isVideoType(std::string_view type) {
    const std::string lower = ToLowerAscii(TrimLowCodes(type));
    return lower.starts_with("video/") || lower.find("mpegurl") != std::string::npos;
}

// og:video:type says what og:video is: a player page or a plug-in says nothing usable.
bool isPlayerType(std::string_view type) {
    const std::string lower = ToLowerAscii(TrimLowCodes(type));
    // A missing or empty og:video:type is not a player type, so the og sources stay in play.
    return !lower.empty() && !isVideoType(lower);
}

class Collector {
public:
    // Empty values are skipped, and any candidate past the 32nd of its source is dropped without
    // notice.
    void add(Source source, std::string_view value) {
        auto& list = candidates_[source];
        if (!value.empty() && list.size() < kCandidatesPerSource) {
            list.push_back(value);
        }
    }

    void visit(const HtmlTag& tag) {
        if (tag.name == "meta") {
            meta(tag);
        } else if (tag.name == "video") {
            // Set even without a src, so that a script-built player can be told apart from no
            // player.
            sawVideo_ = true;
            add(kVideoElement, tag.attribute("src"));
        } else if (tag.name == "source") {
            const std::string_view src = tag.attribute("src");
            // When a type attribute is present, it alone decides: an empty or non-video type
            // rejects the source whatever its extension.
            if (tag.has("type") ? isVideoType(tag.attribute("type"))
                                : HasMediaExtension(src) || HasPlaylistExtension(src)) {
                add(kVideoElement, src);
            }
        } else if (tag.name == "script") {
            if (ToLowerAscii(TrimLowCodes(tag.attribute("type"))) == "application/ld+json" &&
                jsonLd_.size() < kCandidatesPerSource) {
                // The address is stored even when empty; resolve rejects it later. Only the first
                // 32 ld+json scripts count.
                jsonLd_.push_back(JsonLdVideoAddress(tag.text));
            }
        } else if (tag.name == "a" || tag.name == "link") {
            const std::string_view href = tag.attribute("href");
            if (HasMediaExtension(href) || HasPlaylistExtension(href)) {
                add(kMediaLink, href);
            }
        } else if (tag.name == "base" && !base_ && tag.has("href")) {
            // Only the first <base> with an href counts.
            base_ = tag.attribute("href");
        } else if (tag.name == "title" && !title_) {
            title_ = tag.text;
        } else if (tag.name == "noscript") {
            sawNoscript_ = true;
        }
    }

    PageVideo result(const std::string& pageAddress) const {
        PageVideo video;
        video.title =
            ogTitle_ ? TrimLowCodes(*ogTitle_) : (title_ ? TrimLowCodes(*title_) : std::string());
        const std::string base = baseAddress(pageAddress);
        for (std::size_t source = 0; source < kSourceCount && video.address.empty(); ++source) {
            // An og:video:type naming a player skips the three og sources (indices up to
            // kOgVideo), but not twitter:player:stream.
            if (source <= kOgVideo && ogIsPlayer_) {
                continue;
            }
            if (source == kJsonLd) {
                // JSON-LD addresses are already extracted strings, so no character references are
                // decoded for them.
                for (const std::string& address : jsonLd_) {
                    if (auto usable = resolve(base, address)) {
                        video.address = *usable;
                        break;
                    }
                }
                continue;
            }
            for (std::string_view raw : candidates_[source]) {
                // Decoding never lengthens a value; one far past the cap is never usable.
                if (raw.size() > kMaxRawBytes) {
                    continue;
                }
                if (auto usable = resolve(base, DecodeCharacterReferences(raw))) {
                    video.address = *usable;
                    break;
                }
            }
        }
        // Set only when no address was found and a <video> or <noscript> was seen.
        video.needsScripts = video.address.empty() && (sawVideo_ || sawNoscript_);
        return video;
    }

private:
    void meta(const HtmlTag& tag) {
        // property is preferred; name is read only when property is empty after trimming.
        std::string key = ToLowerAscii(TrimLowCodes(tag.attribute("property")));
        if (key.empty()) {
            key = ToLowerAscii(TrimLowCodes(tag.attribute("name")));
        }
        const std::string_view content = tag.attribute("content");
        if (key == "og:video:secure_url") {
            add(kOgSecureUrl, content);
        } else if (key == "og:video:url") {
            add(kOgUrl, content);
        } else if (key == "og:video") {
            add(kOgVideo, content);
        } else if (key == "twitter:player:stream") {
            add(kTwitterStream, content);
        } else if (key == "og:video:type" && !ogTypeSeen_) {
            ogTypeSeen_ = true;
            ogIsPlayer_ = isPlayerType(content);
        } else if (key == "og:title" && !ogTitle_) {
            ogTitle_ = content;
        }
    }

    std::string baseAddress(const std::string& pageAddress) const {
        // A base that is too long or does not resolve to a web address falls back to the page
        // address.
        if (base_ && base_->size() <= kMaxRawBytes) {
            if (auto usable = resolve(pageAddress, DecodeCharacterReferences(*base_))) {
                return *usable;
            }
        }
        return pageAddress;
    }

    // `raw` resolved against `base`, when the result is a web address.
    static std::optional<std::string> resolve(const std::string& base, const std::string& raw) {
        const std::string reference = TrimLowCodes(raw);
        // The length check on the trimmed reference comes before ResolveUrl runs.
        if (reference.empty() || reference.size() > kMaxAddressBytes) {
            return std::nullopt;
        }
        try {
            std::string address = ResolveUrl(base, reference);
            if (IsWebAddress(address)) {
                return address;
            }
        } catch (const AddressTooLong&) {
        }
        return std::nullopt;
    }

    std::array<std::vector<std::string_view>, kSourceCount> candidates_;
    std::vector<std::string> jsonLd_;
    std::optional<std::string_view> base_;
    std::optional<std::string_view> title_;
    std::optional<std::string_view> ogTitle_;
    bool ogTypeSeen_ = false;
    bool ogIsPlayer_ = false;
    bool sawVideo_ = false;
    bool sawNoscript_ = false;
};

} // namespace

PageVideo ReadVideoPage(std::string_view page, const std::string& pageAddress) {
    Collector collector;
    ScanHtmlTags(page, [&collector](const HtmlTag& tag) { collector.visit(tag); });
    return collector.result(pageAddress);
}

} // namespace vidmora
