/*
 * Checks ReadMediaList, which reads a JSON array of objects carrying "videoUrl" and "quality" into
 * a MediaChoice with a standard address (url) and a high-quality one (url_hq). The first test
 * traces which entries fill each slot; the second feeds lists that must raise MediaListError
 * rather than give an empty choice.
 */
#include "grab/MediaList.h"

#include <gtest/gtest.h>

using namespace vidmora;

TEST(MediaList, TheLastQualifyingFileWins) {
    const MediaChoice ascending = ReadMediaList(
        R"([{"videoUrl":"https:\/\/m\/240","quality":"240"},{"videoUrl":"https://m/480","quality":"480"},)"
        R"({"videoUrl":"https://m/720","quality":720},{"videoUrl":"https://m/1080","quality":"1080"}])");
    // The 480 entry fills the standard slot. Both 720 (given as a number) and 1080 qualify for the
    // high slot, and the later 1080 wins.
    EXPECT_EQ(ascending.url, "https://m/480");
    EXPECT_EQ(ascending.url_hq, "https://m/1080");

    // A quality of 600 qualifies for neither slot, so both stay empty and nothing is thrown.
    const MediaChoice middle = ReadMediaList(R"([{"videoUrl":"a","quality":"600"}])");
    EXPECT_EQ(middle.url, "");
    EXPECT_EQ(middle.url_hq, "");
    EXPECT_EQ(ReadMediaList("[]").url, "");
    // A literal backslash-slash left in the text after JSON decoding is mended too.
    EXPECT_EQ(ReadMediaList(R"([{"videoUrl":"a\\/b","quality":" 480"}])").url, "a/b");
    // A number with no fractional part counts as a quality; 480.5 is refused further down.
    EXPECT_EQ(ReadMediaList(R"([{"videoUrl":"n","quality":480.0}])").url, "n");
}

TEST(MediaList, UnreadableListsFail) {
    for (const char* bad :
         {"", "not json", "{}", R"({"videoUrl":"a","quality":"480"})", R"([1])",
          R"([{"quality":"480"}])", R"([{"videoUrl":"a"}])", R"([{"videoUrl":7,"quality":"480"}])",
          R"([{"videoUrl":"a","quality":"480p"}])", R"([{"videoUrl":"a","quality":480.5}])",
          R"([{"videoUrl":"a","quality":null}])",
          R"([{"videoUrl":"a","quality":"99999999999999999999"}])"}) {
        // Streaming `bad` into the failure names which input failed to throw.
        EXPECT_THROW(ReadMediaList(bad), MediaListError) << bad;
    }
}
