/*
 * Turns the kept download list into JSON text and back. Writing wraps every titled entry's fields
 * and kept part in an object with a version number. Reading never throws: each field goes through
 * `text`, `number` or `ranges`, which give a default for anything wrong. An entry without a title,
 * a plain file name or an absolute folder is dropped. A kept part that does not belong to its
 * entry is cleared by `forgetPart`.
 */
#include "download/ListFile.h"

#include "intake/PartName.h"
#include "text/ShowableText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>
#include <optional>

namespace vidmora {

namespace {

using Json = nlohmann::json;

// Written at the top of every list; ReadListText reads the entries without consulting it.
constexpr int kListVersion = 1;
// Highest accepted "format" value; a larger one, such as 11, reads as 0.
constexpr std::int32_t kLastFormat = 10;

// A string field, or empty when it is missing, not a string, or longer than kMaxListText; an
// over-long text is dropped whole rather than cut short.
std::string text(const Json& entry, const char* name) {
    const auto found = entry.find(name);
    if (found == entry.end() || !found->is_string()) {
        return {};
    }
    const auto& value = found->get_ref<const std::string&>();
    return value.size() <= kMaxListText ? value : std::string();
}

// An integer field within [low, high]; `fallback` when missing, of another type or outside.
std::int64_t number(const Json& entry, const char* name, std::int64_t low, std::int64_t high,
                    std::int64_t fallback) {
    const auto found = entry.find(name);
    if (found == entry.end() || !found->is_number_integer()) {
        return fallback;
    }
    // nlohmann stores a non-negative parsed integer as unsigned, so it is compared with `high` as
    // unsigned; a value above the int64 maximum then falls back instead of wrapping to a negative
    // number.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(high) ? static_cast<std::int64_t>(value)
                                                         : fallback;
    }
    const auto value = found->get<std::int64_t>();
    return value >= low && value <= high ? value : fallback;
}

constexpr std::int64_t kMaxSize = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// Reads "partialMissing" as [begin, end] pairs without checking their order or bounds; KeptPart
// judges the map's shape later. Too many pairs gives an empty map.
std::vector<ByteRange> ranges(const Json& entry) {
    std::vector<ByteRange> read;
    const auto found = entry.find("partialMissing");
    if (found == entry.end() || !found->is_array() || found->size() > kMaxListRanges) {
        return read;
    }
    for (const Json& range : *found) {
        if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
            !range[1].is_number_integer()) {
            return {}; // a map with a hole in it says nothing
        }
        read.push_back({range[0].get<std::int64_t>(), range[1].get<std::int64_t>()});
    }
    return read;
}

// Clears every field that describes a temporary part, so the next run starts the file afresh;
// partialTotal goes back to -1, the same value a missing field reads as.
void forgetPart(TItem& item) {
    item.filenamet.clear();
    item.partialTotal = -1;
    item.partialValidator.clear();
    item.partialMissing.clear();
    item.hlsHeld = {};
}

std::optional<KeptEntry> entryFrom(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    KeptEntry kept;
    TItem& item = kept.item;
    item.title = ShowableText(text(json, "title"));
    item.saveto = text(json, "saveto");
    item.filename = text(json, "filename");
    // These three fields are required: a plain file name inside an absolute folder keeps every
    // later path within that folder.
    if (item.title.empty() || !IsPlainFileName(item.filename) ||
        !std::filesystem::path(item.saveto).is_absolute()) {
        return std::nullopt;
    }
    item.enabled = 1;
    item.link = text(json, "link");
    item.url = text(json, "url");
    item.url_hq = text(json, "url_hq");
    item.url_a = text(json, "url_a");
    item.server = static_cast<std::int32_t>(number(json, "server", 0, kMaxInt32, 0));
    item.Length = ShowableText(text(json, "length"));
    item.views = ShowableText(text(json, "views"));
    item.favorited = ShowableText(text(json, "favorited"));
    // An unknown total size falls back to kSizeUnknown, while the alternative streams fall back to
    // 0.
    item.size = number(json, "size", kSizePlaylist, kMaxSize, kSizeUnknown);
    item.size_hq = number(json, "size_hq", kSizePlaylist, kMaxSize, 0);
    item.size_a = number(json, "size_a", kSizePlaylist, kMaxSize, 0);
    item.format = static_cast<std::int32_t>(number(json, "format", 0, kLastFormat, 0));
    // A status outside [0, kStatusDone], or missing, reads as ready.
    const std::int64_t status = number(json, "status", 0, kStatusDone, kStatusReady);
    // A run of the earlier program ended with it: its entry waits for Start again.
    item.status = status == kStatusDone ? kStatusDone : kStatusReady;
    item.error = ShowableText(text(json, "error"));
    kept.progress = ShowableText(text(json, "progress"));
    // A longer Progress text is cleared rather than shown cut short.
    if (kept.progress.size() > 32) {
        kept.progress.clear();
    }

    item.filenamet = text(json, "filenamet");
    item.partialTotal = number(json, "partialTotal", -1, kMaxSize, -1);
    item.partialValidator = text(json, "partialValidator");
    item.partialMissing = ranges(json);
    const auto hls = json.find("hlsHeld");
    if (hls != json.end() && hls->is_object()) {
        item.hlsHeld.digest = text(*hls, "digest");
        item.hlsHeld.pieces = static_cast<std::int32_t>(number(*hls, "pieces", 0, kMaxInt32, 0));
        item.hlsHeld.bytes = number(*hls, "bytes", 0, kMaxSize, 0);
    }
    // A finished entry keeps no part, and a temporary name that is not the part name of `filename`
    // is forgotten with all its range data.
    if (item.status == kStatusDone || !IsPartNameOf(item.filenamet, item.filename)) {
        forgetPart(item);
    }
    return kept;
}

// Uses the same keys that entryFrom reads, with item.Length under "length" and each missing range
// written as a two-element array.
Json jsonOf(const KeptEntry& kept) {
    const TItem& item = kept.item;
    Json missing = Json::array();
    for (const ByteRange& range : item.partialMissing) {
        missing.push_back({range.begin, range.end});
    }
    return Json{{"link", item.link},
                {"url", item.url},
                {"url_hq", item.url_hq},
                {"url_a", item.url_a},
                {"filename", item.filename},
                {"server", item.server},
                {"title", item.title},
                {"length", item.Length},
                {"views", item.views},
                {"favorited", item.favorited},
                {"size", item.size},
                {"size_hq", item.size_hq},
                {"size_a", item.size_a},
                {"format", item.format},
                {"saveto", item.saveto},
                {"status", item.status},
                {"progress", kept.progress},
                {"error", item.error},
                {"filenamet", item.filenamet},
                {"partialTotal", item.partialTotal},
                {"partialValidator", item.partialValidator},
                {"partialMissing", std::move(missing)},
                {"hlsHeld",
                 {{"digest", item.hlsHeld.digest},
                  {"pieces", item.hlsHeld.pieces},
                  {"bytes", item.hlsHeld.bytes}}}};
}

} // namespace

// Entries without a title are skipped here, just as reading would reject them.
std::string WriteListText(const std::vector<KeptEntry>& entries) {
    Json list = Json::array();
    for (const KeptEntry& kept : entries) {
        if (!kept.item.title.empty()) {
            list.push_back(jsonOf(kept));
        }
    }
    // The output is indented by one space per level.
    const Json whole{{"version", kListVersion}, {"entries", std::move(list)}};
    // Invalid UTF-8 from a server is written replaced rather than failing the whole list.
    return whole.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

ListRead ReadListText(std::string_view text) {
    ListRead read;
    if (text.size() > kMaxListFileBytes) {
        read.problem = "the file is larger than a list can be";
        return read;
    }
    // With exceptions off, malformed text gives a discarded value instead of throwing.
    const Json whole = Json::parse(text.begin(), text.end(), nullptr, false);
    if (whole.is_discarded() || !whole.is_object()) {
        read.problem = "the file is not a list the program wrote";
        return read;
    }
    const auto entries = whole.find("entries");
    if (entries == whole.end() || !entries->is_array()) {
        read.problem = "the file holds no list of downloads";
        return read;
    }
    for (const Json& json : *entries) {
        // Only entries that were accepted count toward the limit; anything past it is ignored
        // without a problem being reported.
        if (read.entries.size() == kMaxListEntries) {
            break;
        }
        if (std::optional<KeptEntry> kept = entryFrom(json)) {
            read.entries.push_back(std::move(*kept));
        }
    }
    return read;
}

} // namespace vidmora
