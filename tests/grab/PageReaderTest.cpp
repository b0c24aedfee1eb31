/*
 * Tests the text helpers of the page reader: TextBetween, the quality list and the two indices
 * picked from it, RemoveComments, and MediaAddress. MediaAddress finds "var media_N=" and joins
 * the quoted strings its named pieces point to. The later tests pin the limits: the number of
 * qualities kept, the number of pieces looked up, the length of an address, and a stop token that
 * ends the look-ups early.
 */
#include "grab/PageReader.h"
#include "grab/GrabLimits.h"
#include "net/UrlResolve.h"
#include "support/ExpectThrow.h"

#include <gtest/gtest.h>

using namespace vidmora;
using Qualities = std::vector<std::string>;

// The first opening marker counts, and the closing marker must come after it. Surrounding blanks,
// CR and LF are trimmed, and any missing marker gives "".
TEST(PageReader, TextBetweenTakesTheFirstMarkersAndTrims) {
    EXPECT_EQ(TextBetween("a <title> Clip \r\n</title> <title>x</title>", "<title>", "</title>"),
              "Clip");
    EXPECT_EQ(TextBetween("no markers", "<title>", "</title>"), "");
    EXPECT_EQ(TextBetween("<title>open only", "<title>", "</title>"), "");
    // The only "</title>" stands before the "<title>", so no closing marker follows the opening
    // one.
    EXPECT_EQ(TextBetween("</title> then <title>", "<title>", "</title>"), "");
}

TEST(PageReader, QualityListAndIndices) {
    const std::string page =
        R"(x "mediaDefinitions":[{"quality":"1080","u":1},{"quality":" 720 "},)"
        R"({"quality":"480"},{"quality":"240"}] later "quality":"999")";
    // Only the "mediaDefinitions" array is read, so the trailing "quality":"999" is ignored, and "
    // 720 " comes back trimmed.
    const Qualities qualities = QualityList(page);
    EXPECT_EQ(qualities, (Qualities{"1080", "720", "480", "240"}));
    // Index 2 is the "480" entry.
    EXPECT_EQ(StandardIndex(qualities), 2);
    EXPECT_EQ(HighQualityIndex(qualities), 1); // "720" wins over "1080"

    struct Case {
        Qualities qualities;
        int standard, high;
    };
    // An empty list still gives a standard index of 0 but a high index of -1. So 0 does not prove
    // an entry exists, while -1 marks that no high-quality entry was found.
    const Case cases[] = {
        {{"720", "1080"}, 0, 0},        {{}, 0, -1},
        {{"1080", "240", "180"}, 1, 0}, {{"180", "144"}, 0, -1},
        {{"360", "1080"}, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardIndex(c.qualities), c.standard);
        EXPECT_EQ(HighQualityIndex(c.qualities), c.high);
    }
    EXPECT_TRUE(QualityList("no list here").empty());
}

TEST(PageReader, RemoveCommentsKeepsCommentsSpanningLines) {
    EXPECT_EQ(RemoveComments("/* a */x/**/ + /*b*/y"), "x + y");
    EXPECT_EQ(RemoveComments("x /* spans\n a line */ y"), "x /* spans\n a line */ y");
    // The first opener finds no close on its line and is kept as text. The second comment closes
    // on the same line and is removed.
    EXPECT_EQ(RemoveComments("/* open\n/* closed */z"), "/* open\nz");
    EXPECT_EQ(RemoveComments("a/*/b"), "a/*/b");
    EXPECT_EQ(RemoveComments("a/*/b*/c"), "ac");
    EXPECT_EQ(RemoveComments(""), "");
    // Many comments on one line, closed and open, as a hostile page strings them.
    EXPECT_EQ(RemoveComments("/**//**/a/*/*/b/*"), "ab/*");
}

TEST(PageReader, MediaAddressJoinsTheNamedStrings) {
    const std::string page = "var part1=\"https://media.example/\" + \"video/\";\n"
                             "var part2= \"get_media?id=7\";\n"
                             "var media_0=/* one */part1 + /* two */ part2;\n"
                             "var media_1=part2;\n";
    // Both comments are dropped before the pieces part1 and part2 are looked up and joined in
    // order.
    EXPECT_EQ(MediaAddress(page, 0), "https://media.example/video/get_media?id=7");
    EXPECT_EQ(MediaAddress(page, 1), "get_media?id=7");
    // With no "media_2" variable in the page, the result is empty rather than an error.
    EXPECT_EQ(MediaAddress(page, 2), "");
}

TEST(PageReader, MediaAddressTakesTheFirstMatchingName) {
    // "b=" is first found as the tail of "ab=", as the page reader always did.
    const std::string page = "var ab=\"first\";\nvar b=\"second\";\nvar media_0=b;";
    EXPECT_EQ(MediaAddress(page, 0), "first");
    // A piece with no closing quote-semicolon contributes nothing; empty pieces neither.
    EXPECT_EQ(MediaAddress("var x=\"open\nvar media_0=x + + ;", 0), "");
    // A comment over a line break stays in the expression and spoils that piece.
    EXPECT_EQ(MediaAddress("var x=\"X\";var media_0=/* a\n*/x;", 0), "");
}

TEST(PageReader, MediaAddressLooksUpABoundedNumberOfPieces) {
    // Thousands of pieces in a large page: only the first 256 are looked up.
    std::string page = "var p=\"x\";\n";
    page += "var media_0=";
    for (int i = 0; i < 20000; ++i) {
        page += "p+";
    }
    // Two million blanks after the expression make the page large without adding pieces.
    page += ";\n" + std::string(2'000'000, ' ');
    // Each looked-up piece adds one 'x', so 256 of them show where the lookup stopped.
    EXPECT_EQ(MediaAddress(page, 0), std::string(256, 'x'));
}

TEST(PageReader, QualityListStopsAtTheCap) {
    std::string page = "\"mediaDefinitions\":[";
    // Exactly kQualities entries of "1" fill the list, so the "480" entry after them is never
    // read.
    for (std::size_t i = 0; i < GrabLimits::kQualities; ++i) {
        page += "{\"quality\":\"1\"},";
    }
    page += "{\"quality\":\"480\"}]";
    const Qualities qualities = QualityList(page);
    EXPECT_EQ(qualities.size(), GrabLimits::kQualities);
    // With no 480 left in the capped list, the standard index falls back to 0.
    EXPECT_EQ(StandardIndex(qualities), 0);
}

TEST(PageReader, MediaAddressRefusesAnAddressBeyondTheCap) {
    // An address of exactly kMaxAddressBytes is allowed. media_1 joins two copies, doubles the
    // length and must throw a GrabLimitError whose message holds "longer than 8 KiB".
    const std::string value(kMaxAddressBytes, 'a');
    const std::string page = "var p=\"" + value + "\";\nvar media_0=p;\nvar media_1=p+p;";
    EXPECT_EQ(MediaAddress(page, 0), value);
    test::ExpectThrow<GrabLimitError>([&] { MediaAddress(page, 1); }, "longer than 8 KiB");
}

TEST(PageReader, AStopCutsTheLookUpsShort) {
    const std::string page = "var p=\"x\";\nvar media_0=p+p+p;";
    std::stop_source stop;
    // The stop is requested before the call, so no piece is looked up and the result is empty.
    stop.request_stop();
    EXPECT_EQ(MediaAddress(page, 0, stop.get_token()), "");
}
