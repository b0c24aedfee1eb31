/*
 * Maps between positions in the Download From list and site indices of SiteTable. The list puts
 * Auto first and the primary site second, then follows SiteOrder with the primary site's own entry
 * skipped. ListOrder builds that order once, and both lookups and DownloadFromLabels read it.
 */
#include "intake/SiteTable.h"

namespace vidmora {

// Indexed by site index; index 14, the primary site, holds the primary site's label.
const std::array<std::string_view, kSiteCount> SiteTable = {
    "Auto",          "YouTube.com",      "Tangle.com",     "GodTube.com",
    "Vimeo.com",     "Video.Google.com", "Break.com",      "Dailymotion.com",
    "Megavideo.com", "Blip.tv",          "Veoh.com",       "Metacafe.com",
    "Guba.com",      "Megaporn.com",     "vidmora.com",    "Vids.MySpace.com",
    "PornoTube.com", "SpankingTube.com", "RedTube.com",    "TeacherTube.com",
    "YouPorn.com",   "Yuvutu.com",       "XVideos.com",    "xHamster.com",
    "Vho.com",       "Tube8.com",        "XTube.com",      "Rude.com",
    "XNXX.com",      "SpankWire.com",    "KeezMovies.com", "TNAFlix.com",
    "Slutload.com",  "DrTuber.com",      "Facebook",       "CBS.com",
    "4tube.com",     "EMPFlix.com",      "Alphaporno.com", "YardSexTube.com",
    "Beeg.com",
};

// Index 14 appears at 0-based place 14 here; the list filling drops it there.
const std::array<int, kSiteCount - 1> SiteOrder = {
    1,  34, 2,  3,  4,  7,  6,  35, 8,  29, 10, 11, 28, 13, 14, 30, 31, 32, 33, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 12, 9,  15, 5,  36, 37, 38, 39, 40,
};

namespace {

// The list in position order, built the way the list is filled.
std::array<int, kSiteCount> SiteIndicesByPosition() {
    // Positions 0 and 1 take Auto and the primary site. The 39 remaining SiteOrder entries fill
    // positions 2 to 40, so position 2 is site 1 and position 3 is site 34.
    std::array<int, kSiteCount> byPosition{};
    std::size_t position = 0;
    byPosition[position++] = kAutoSiteIndex;
    byPosition[position++] = kPrimarySiteIndex;
    for (const int siteIndex : SiteOrder) {
        if (siteIndex != kPrimarySiteIndex) {
            byPosition[position++] = siteIndex;
        }
    }
    return byPosition;
}

const std::array<int, kSiteCount>& ListOrder() {
    // Built on first use and shared by every later call.
    static const std::array<int, kSiteCount> order = SiteIndicesByPosition();
    return order;
}

} // namespace

int SiteIndexOfPosition(int position) {
    if (position < 0 || position >= kSiteCount) {
        return -1;
    }
    // Example: position 1 gives 14, the primary site.
    return ListOrder()[static_cast<std::size_t>(position)];
}

int PositionOfSiteIndex(int siteIndex) {
    // Linear search over the 41 positions; an index outside 0..40 never matches and falls through
    // to -1.
    for (int position = 0; position < kSiteCount; ++position) {
        if (SiteIndexOfPosition(position) == siteIndex) {
            return position;
        }
    }
    return -1;
}

std::vector<std::string> DownloadFromLabels() {
    std::vector<std::string> labels;
    labels.reserve(kSiteCount);
    for (const int siteIndex : ListOrder()) {
        // The labels follow list order, so labels[1] is SiteTable[14].
        labels.emplace_back(SiteTable[static_cast<std::size_t>(siteIndex)]);
    }
    return labels;
}

} // namespace vidmora
