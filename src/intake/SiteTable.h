#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// Site indices select an entry of SiteTable; Download From list positions are a
// numbering of their own (the primary site is moved up to the second place).
constexpr int kSiteCount = 41;
constexpr int kAutoSiteIndex = 0;
constexpr int kPrimarySiteIndex = 14;

// The labels of the Download From list by site index: "Auto", then each service by its
// domain (or host) name written with the capitals of its brand.
extern const std::array<std::string_view, kSiteCount> SiteTable;

// The order of the services in the list after the primary site; every site index from 1
// to 40 once. The primary site's own place in it is skipped when the list is filled.
extern const std::array<int, kSiteCount - 1> SiteOrder;

// The site index shown at a Download From list position, or -1 for a position outside
// 0..40 (nothing selected, or a stored value from elsewhere).
int SiteIndexOfPosition(int position);

// The Download From list position of a site index, or -1 for an index outside 0..40.
int PositionOfSiteIndex(int siteIndex);

// The 41 labels of the Download From list in list order.
std::vector<std::string> DownloadFromLabels();

} // namespace vidmora
