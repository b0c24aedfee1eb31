/*
 * Turns a parsed media playlist into the ordered list of pieces to fetch. Each segment's key is
 * checked, an init section is inserted whenever the map differs from the last one written, and
 * every piece gets its URI, range, key and IV. Live and empty playlists are refused before any
 * piece is built.
 */
#include "download/hls/HlsDownloadPlan.h"

#include "download/hls/HlsDecryptor.h"
#include "download/hls/HlsError.h"

namespace vidmora {
namespace {

void RefuseUnsupportedKey(const HlsKey& key) {
    // This throws for both segment keys and init section keys, so an unsupported key anywhere
    // stops the whole plan.
    if (key.method == HlsKeyMethod::Unsupported) {
        throw HlsError("the stream is encrypted with " + key.methodName +
                       ", which cannot be downloaded; only AES-128 is supported");
    }
}

HlsPiece InitSectionPiece(const HlsInitSection& map, std::int64_t nextSequence) {
    RefuseUnsupportedKey(map.key);
    HlsPiece piece;
    piece.uri = map.uri;
    piece.range = map.range;
    piece.key = map.key;
    // An encrypted init section should name its IV; without one, the sequence number of
    // the segment it serves is the nearest thing to the rule for segments.
    piece.iv = map.key.iv.value_or(HlsIvFromSequence(nextSequence));
    piece.initSection = true;
    piece.label = "the init section (" + map.uri + ")";
    return piece;
}

} // namespace

std::vector<HlsPiece> PlanHlsPieces(const HlsPlaylist& playlist) {
    // The live check runs first, so a live playlist without segments reports being live.
    if (!playlist.endList) {
        throw HlsError("the stream is live (its playlist has no #EXT-X-ENDLIST) and cannot be "
                       "downloaded");
    }
    if (playlist.segments.empty()) {
        throw HlsError("the playlist lists no segments");
    }
    std::vector<HlsPiece> pieces;
    std::optional<HlsInitSection> written;
    for (const auto& segment : playlist.segments) {
        RefuseUnsupportedKey(segment.key);
        // Segments with no map leave `written` unchanged. So maps A, none, A write A only once,
        // while A, B, A write three init sections.
        if (segment.initSection && segment.initSection != written) {
            pieces.push_back(InitSectionPiece(*segment.initSection, segment.sequence));
            written = segment.initSection;
        }
        HlsPiece piece;
        piece.uri = segment.uri;
        piece.range = segment.range;
        piece.key = segment.key;
        // The key's own IV wins. Otherwise the IV comes from the sequence number, so segments 5,
        // 6, 7 under one key get three different IVs.
        piece.iv = segment.key.iv.value_or(HlsIvFromSequence(segment.sequence));
        piece.label = "segment " + std::to_string(segment.sequence) + " (" + segment.uri + ")";
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace vidmora
