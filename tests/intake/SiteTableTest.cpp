/*
 * Checks the site list shown by the download-from choice against the lookups built on it. Labels
 * come in display order, and a list position maps to a site index and back. SiteOrder must hold
 * each site index except 0. Each service label must name a domain that the recognition tests look
 * for. The tests only read constant tables, so their order does not matter.
 */
#include "intake/SiteTable.h"
#include "intake/AsciiCase.h"
#include "intake/RecognitionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vidmora;

TEST(SiteTable, DownloadFromListInListOrder) {
    const std::vector<std::string> labels = DownloadFromLabels();
    // The list has 41 entries, and the first, "Auto", is not a site.
    ASSERT_EQ(labels.size(), 41u);
    EXPECT_EQ(labels[0], "Auto");
    EXPECT_EQ(labels[1], "vidmora.com");
    EXPECT_EQ(labels[2], "YouTube.com");
    EXPECT_EQ(labels[3], "Facebook");
    EXPECT_EQ(labels[40], "Beeg.com");
    // Turning the list into a set drops duplicates, so a size still at 41 shows that no label
    // repeats.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 41u)
        << "every label appears once";
}

TEST(SiteTable, PositionsMapToSiteIndices) {
    const int expected[kSiteCount] = {0,  14, 1,  34, 2,  3,  4,  7,  6,  35, 8,  29, 10, 11,
                                      28, 13, 30, 31, 32, 33, 16, 17, 18, 19, 20, 21, 22, 23,
                                      24, 25, 26, 27, 12, 9,  15, 5,  36, 37, 38, 39, 40};
    for (int position = 0; position < kSiteCount; ++position) {
        const int siteIndex = SiteIndexOfPosition(position);
        EXPECT_EQ(siteIndex, expected[position]) << "position " << position;
        // Going from a position to a site index and back must give the same position, so the two
        // lookups are inverses over every position.
        EXPECT_EQ(PositionOfSiteIndex(siteIndex), position) << "site index " << siteIndex;
        // The label at a position is the SiteTable entry at its mapped index. For example,
        // position 1 maps to site index 14, so SiteTable[14] must read "vidmora.com".
        EXPECT_EQ(DownloadFromLabels()[static_cast<std::size_t>(position)],
                  SiteTable[static_cast<std::size_t>(siteIndex)]);
    }
    // Any position or index outside 0..40, on either side, gives -1 rather than a wrong entry.
    for (const int outside : {-1, 41, 1000}) {
        EXPECT_EQ(SiteIndexOfPosition(outside), -1) << outside;
        EXPECT_EQ(PositionOfSiteIndex(outside), -1) << outside;
    }
}

TEST(SiteTable, SiteOrderHoldsEveryServiceOnce) {
    // Once sorted, the first kSiteCount-1 values must run 1, 2, … kSiteCount-1, so site index 0
    // ("Auto") cannot appear among them.
    std::vector<int> sorted(SiteOrder.begin(), SiteOrder.end());
    std::ranges::sort(sorted);
    for (int i = 0; i < kSiteCount - 1; ++i) {
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
    }
    // Entry 14 of SiteOrder is fixed to the primary site's index.
    EXPECT_EQ(SiteOrder[14], kPrimarySiteIndex);
}

// A service's label names the same domain that recognition looks for, so the list and
// the recognition cannot drift apart.
TEST(SiteTable, LabelsNameTheRecognisedDomains) {
    // Each pair is a site index and the service code recognition gives it. Sites 2 and 3 share
    // code 54, and indices 0, 34 and 39 are not in the list.
    const std::pair<int, int> siteAndServiceCode[] = {
        {1, 1},   {2, 54},  {3, 54},  {4, 48},  {5, 2},   {6, 3},   {7, 7},   {8, 37},
        {9, 21},  {10, 22}, {11, 23}, {12, 32}, {13, 16}, {14, 38}, {15, 5},  {16, 8},
        {17, 40}, {18, 9},  {19, 19}, {20, 17}, {21, 18}, {22, 33}, {23, 34}, {24, 35},
        {25, 41}, {26, 50}, {27, 36}, {28, 55}, {29, 56}, {30, 57}, {31, 64}, {32, 65},
        {33, 66}, {35, 53}, {36, 72}, {37, 70}, {38, 81}, {40, 71},
    };
    for (const auto& [siteIndex, serviceCode] : siteAndServiceCode) {
        const std::string_view label = SiteTable[static_cast<std::size_t>(siteIndex)];
        // A label passes when some recognition test with the same service code has a domain found,
        // case ignored, in the label with a dot put before it.
        const bool named = std::ranges::any_of(RecognitionTests(), [&](const auto& test) {
            return test.serviceCode == serviceCode &&
                   std::ranges::any_of(test.domains, [&](const std::string& domain) {
                       // XNXX's domain is looked for with a leading dot.
                       return ContainsAnyCase(std::string(".") + std::string(label), domain);
                   });
        });
        EXPECT_TRUE(named) << label << " (service code " << serviceCode << ")";
    }
    // Index 34 is not in the pairs above, so it and two labels that keep a subdomain are checked
    // by their exact text.
    EXPECT_EQ(SiteTable[34], "Facebook");
    EXPECT_EQ(SiteTable[5], "Video.Google.com");
    EXPECT_EQ(SiteTable[15], "Vids.MySpace.com");
}
