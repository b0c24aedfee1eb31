/*
 * Parses an HLS playlist's text line by line into a list of variant addresses or of segments, and
 * resolves each address against the playlist's own URL. Tags that precede an address (EXTINF,
 * BYTERANGE, STREAM-INF) are held as pending state and used up when the address line arrives. KEY
 * and MAP set state that applies to every later segment until they are replaced. Numbers, counts
 * and the total length of addresses are capped, so a broken or oversized playlist fails with
 * HlsError instead of growing without bound.
 */
#include "download/hls/HlsPlaylist.h"

#include "download/hls/HlsAttributeList.h"
#include "download/hls/HlsError.h"
#include "download/hls/HlsLimits.h"
#include "net/UrlResolve.h"

#include <cctype>
#include <charconv>

namespace vidmora {
namespace {

// CR, LF and CRLF each end a line; a CRLF counts as one break. For example "a\r\n\nb" gives "a",
// "" and "b". A last line without a break is kept only when it is not empty.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Only spaces and tabs are trimmed; a text made of them alone gives an empty string.
std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // rfind starting at position 0 can only match at the very start, so this never scans the rest
    // of the text.
    return text.rfind(prefix, 0) == 0;
}

constexpr std::int64_t kLargestNumber = std::int64_t(1) << 52;

std::int64_t ParseInteger(const std::string& text, const std::string& what) {
    std::int64_t value = 0;
    auto trimmed = Trim(text);
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole trimmed text must be consumed: "12abc" stops early and is refused, from_chars does
    // not accept a leading '+', and "-3" parses but is refused as negative.
    if (ec != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty() ||
        value < 0) {
        throw HlsError("malformed " + what + ": \"" + text + "\"");
    }
    // Far beyond any real stream, and small enough that offsets and sequence numbers can be
    // added up without overflowing.
    if (value > kLargestNumber) {
        throw HlsError(what + " too large: \"" + text + "\"");
    }
    return value;
}

// "n[@o]"; a missing offset is left empty for the caller to fill in.
std::pair<std::int64_t, std::optional<std::int64_t>> ParseByteRange(const std::string& text) {
    // "1000@200" gives length 1000 and offset 200. Without '@', substr(0, npos) takes the whole
    // text as the length.
    auto at = text.find('@');
    std::int64_t length = ParseInteger(text.substr(0, at), "byte range");
    if (at == std::string::npos) {
        return {length, std::nullopt};
    }
    return {length, ParseInteger(text.substr(at + 1), "byte range")};
}

class PlaylistReader {
public:
    explicit PlaylistReader(const std::string& playlistUrl) : base_(playlistUrl) {}

    HlsPlaylist read(const std::string& text) {
        auto lines = SplitLines(text);
        std::size_t i = 0;
        // Blank lines before the header are skipped, and the header must be the first line with
        // content.
        while (i < lines.size() && Trim(lines[i]).empty()) {
            ++i;
        }
        std::string first = i < lines.size() ? Trim(lines[i]) : std::string();
        if (StartsWith(first, "\xEF\xBB\xBF")) {
            first.erase(0, 3);
        }
        if (first != "#EXTM3U") {
            throw HlsError("the address did not answer an HLS playlist");
        }
        for (++i; i < lines.size(); ++i) {
            readLine(Trim(lines[i]));
        }
        // A STREAM-INF or EXTINF that is still pending at the end has no address to attach to.
        if (pendingVariant_) {
            throw HlsError("the playlist ends with #EXT-X-STREAM-INF but no variant address");
        }
        if (pendingSegment_) {
            throw HlsError("the playlist ends with #EXTINF but no segment address");
        }
        return std::move(playlist_);
    }

private:
    void readLine(const std::string& line) {
        if (line.empty()) {
            return;
        }
        if (line[0] != '#') {
            readUri(line);
        } else if (StartsWith(line, "#EXTINF:")) {
            // Each substr offset is the length of the tag just matched, so only the value after
            // the colon is passed on.
            readExtinf(line.substr(8));
        } else if (StartsWith(line, "#EXT-X-BYTERANGE:")) {
            // The range is held until the next address. A second BYTERANGE before it replaces the
            // first.
            pendingRange_ = ParseByteRange(line.substr(17));
        } else if (StartsWith(line, "#EXT-X-KEY:")) {
            readKey(HlsAttributeList(line.substr(11)));
        } else if (StartsWith(line, "#EXT-X-MAP:")) {
            readMap(HlsAttributeList(line.substr(11)));
        } else if (StartsWith(line, "#EXT-X-MEDIA-SEQUENCE:")) {
            // The number is read when each segment is added, so a MEDIA-SEQUENCE after some
            // segments renumbers only the later ones.
            playlist_.mediaSequence = ParseInteger(line.substr(22), "media sequence number");
        } else if (line == "#EXT-X-ENDLIST") {
            playlist_.endList = true;
        } else if (StartsWith(line, "#EXT-X-STREAM-INF:")) {
            // Any of these tags marks the playlist as master, even if segments are listed too.
            playlist_.isMaster = true;
            pendingVariant_ = true;
        } else if (StartsWith(line, "#EXT-X-I-FRAME-STREAM-INF:") ||
                   StartsWith(line, "#EXT-X-MEDIA:")) {
            playlist_.isMaster = true;
        }
        // Every other tag and comment changes nothing in what is fetched.
    }

    void readExtinf(const std::string& value) {
        auto comma = value.find(',');
        // "9.5,Title" gives "9.5". Without a comma the whole value is taken as the number.
        std::string number = Trim(value.substr(0, comma));
        try {
            std::size_t used = 0;
            duration_ = std::stod(number, &used);
            // stod stops at the first character it cannot use, so "9.5s" would pass without this
            // check.
            if (used != number.size()) {
                throw std::invalid_argument(number);
            }
        } catch (const std::logic_error&) {
            throw HlsError("malformed #EXTINF duration: \"" + value + "\"");
        }
        pendingSegment_ = true;
    }

    void readKey(const HlsAttributeList& attributes) {
        auto method = attributes.get("METHOD");
        if (!method) {
            throw HlsError("#EXT-X-KEY without METHOD");
        }
        HlsKey key;
        key.methodName = *method;
        auto keyFormat = attributes.get("KEYFORMAT");
        // METHOD=NONE ends encryption for the segments after it; its other attributes are ignored.
        if (*method == "NONE") {
            key_ = key;
            return;
        }
        // A KEYFORMAT other than identity makes even AES-128 unsupported. It is recorded with the
        // format in its name, not refused here.
        if (keyFormat && *keyFormat != "identity") {
            key.method = HlsKeyMethod::Unsupported;
            key.methodName += " (KEYFORMAT " + *keyFormat + ")";
        } else {
            key.method = *method == "AES-128" ? HlsKeyMethod::Aes128 : HlsKeyMethod::Unsupported;
        }
        auto uri = attributes.get("URI");
        // Only AES-128 needs a key address; an unsupported method may come without one.
        if (key.method == HlsKeyMethod::Aes128 && !uri) {
            throw HlsError("#EXT-X-KEY with METHOD=AES-128 but no URI");
        }
        if (uri) {
            key.uri = resolve(*uri);
        }
        if (auto iv = attributes.get("IV")) {
            key.iv = ParseHlsIv(*iv);
        }
        key_ = key;
    }

    void readMap(const HlsAttributeList& attributes) {
        auto uri = attributes.get("URI");
        if (!uri) {
            throw HlsError("#EXT-X-MAP without URI");
        }
        HlsInitSection map;
        map.uri = resolve(*uri);
        if (auto range = attributes.get("BYTERANGE")) {
            auto [length, offset] = ParseByteRange(*range);
            // A MAP range without an offset starts at 0, unlike a segment range, which continues
            // from the previous segment.
            map.range = HlsByteRange{offset.value_or(0), length};
        }
        // The MAP keeps the key in force where it stands; a later KEY does not change it, but a
        // later MAP replaces it for the segments after that.
        map.key = key_;
        initSection_ = map;
    }

    std::string resolve(const std::string& reference) const {
        try {
            return ResolveUrl(base_, reference);
        } catch (const AddressTooLong& error) {
            throw HlsError(std::string("the playlist names an address that is too long (") +
                           error.what() + ")");
        }
    }

    void readUri(const std::string& line) {
        std::string uri = resolve(line);
        // After STREAM-INF the address is a variant, even if an EXTINF is also pending.
        if (pendingVariant_) {
            // The check comes before the push, so the list never exceeds kVariants.
            if (playlist_.variants.size() == HlsLimits::kVariants) {
                throw HlsError("the playlist lists more than " +
                               std::to_string(HlsLimits::kVariants) + " stream variants");
            }
            playlist_.variants.push_back(uri);
            pendingVariant_ = false;
            return;
        }
        if (!pendingSegment_) {
            throw HlsError("segment address without #EXTINF: \"" + line + "\"");
        }
        HlsSegment segment;
        segment.uri = uri;
        segment.duration = duration_;
        // For example, with media sequence 100 the third segment gets 102.
        segment.sequence = playlist_.mediaSequence + std::int64_t(playlist_.segments.size());
        segment.key = key_;
        segment.initSection = initSection_;
        if (pendingRange_) {
            auto [length, offset] = *pendingRange_;
            if (!offset) {
                // Without an offset the range goes on from the previous segment's range,
                // which must be a sub-range of the same resource.
                if (!previousRange_ || previousRangeUri_ != uri) {
                    throw HlsError("#EXT-X-BYTERANGE without offset does not follow a range of "
                                   "the same resource: \"" +
                                   line + "\"");
                }
                // A previous range of offset 0 and length 1000 makes this one start at 1000. Both
                // terms are at most 2^52, so the sum cannot overflow before it is checked.
                offset = previousRange_->offset + previousRange_->length;
                if (*offset > kLargestNumber) {
                    throw HlsError("byte range offset too large: \"" + line + "\"");
                }
            }
            segment.range = HlsByteRange{*offset, length};
        }
        countSegment(segment);
        // A segment without a range resets this to empty, so an offsetless BYTERANGE right after
        // it is refused.
        previousRange_ = segment.range;
        previousRangeUri_ = uri;
        playlist_.segments.push_back(std::move(segment));
        pendingSegment_ = false;
        pendingRange_.reset();
    }

    // Each segment carries its own copies of its addresses, so their sum is what the list
    // costs in memory.
    void countSegment(const HlsSegment& segment) {
        // Counted before the push, so a playlist can hold kSegments segments but not one more.
        if (playlist_.segments.size() == HlsLimits::kSegments) {
            throw HlsError("the playlist lists more than " + std::to_string(HlsLimits::kSegments) +
                           " segments");
        }
        addressBytes_ += segment.uri.size() + segment.key.uri.size() +
                         (segment.initSection ? segment.initSection->uri.size() : 0);
        if (addressBytes_ > HlsLimits::kAddressBytes) {
            throw HlsError("the addresses of the playlist's segments come to more than " +
                           std::to_string(HlsLimits::kAddressBytes / (1024 * 1024)) + " MiB");
        }
    }

    std::string base_;
    std::size_t addressBytes_ = 0;
    HlsPlaylist playlist_;
    bool pendingVariant_ = false;
    bool pendingSegment_ = false;
    double duration_ = 0;
    std::optional<std::pair<std::int64_t, std::optional<std::int64_t>>> pendingRange_;
    std::optional<HlsByteRange> previousRange_;
    std::string previousRangeUri_;
    HlsKey key_;
    std::optional<HlsInitSection> initSection_;
};

} // namespace

HlsPlaylist ParseHlsPlaylist(const std::string& text, const std::string& playlistUrl) {
    return PlaylistReader(playlistUrl).read(text);
}

HlsAesBlock ParseHlsIv(const std::string& text) {
    std::string hex = Trim(text);
    if (!StartsWith(hex, "0x") && !StartsWith(hex, "0X")) {
        throw HlsError("malformed IV (it must start with 0x): \"" + text + "\"");
    }
    hex.erase(0, 2);
    if (hex.empty() || hex.size() > 32) {
        throw HlsError("malformed IV (1 to 32 hexadecimal digits expected): \"" + text + "\"");
    }
    // Short values are padded on the left: "0x1" becomes 31 zeros and a 1, so the last byte is
    // 0x01 and the others 0.
    hex.insert(0, 32 - hex.size(), '0');
    HlsAesBlock iv{};
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned value = 0;
        // Each pair of digits is one byte. The end check catches a pair whose second character is
        // not hexadecimal.
        auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        if (ec != std::errc() || end != hex.data() + 2 * i + 2) {
            throw HlsError("malformed IV (not hexadecimal): \"" + text + "\"");
        }
        iv[i] = static_cast<std::uint8_t>(value);
    }
    return iv;
}

} // namespace vidmora
