/*
 * Checks the text helpers against tables of inputs and expected results: splitting, random names,
 * file-size and time formatting, file size by wildcard, substring search and text made fit to
 * display. A test that changes the process-wide decimal separator holds a SeparatorGuard, so the
 * tests after it see the separator as it was.
 */
#include "support/TempDir.h"
#include "text/ConversionError.h"
#include "text/DecimalSeparator.h"
#include "text/FileSize.h"
#include "text/FindText.h"
#include "text/FmtFileSize.h"
#include "text/RandomString.h"
#include "text/ShowableText.h"
#include "text/SplitToList.h"
#include "text/TimeFormat.h"
#include "text/_implodeexplode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

using namespace vidmora;
using Pieces = std::vector<std::string>;

namespace {

// Restores the process-wide separator that a test switched.
class SeparatorGuard {
public:
    // The current separator is saved before it is switched, and the destructor puts it back even
    // when an ASSERT ends the test early.
    explicit SeparatorGuard(char c) : saved_(DecimalSeparator()) { SetDecimalSeparator(c); }
    ~SeparatorGuard() { SetDecimalSeparator(saved_); }

private:
    char saved_;
};

} // namespace

TEST(Explode, CasesFromTheTable) {
    struct Case {
        std::string separator, text;
        int limit;
        Pieces expected;
    };
    // The table shows explode keeping empty pieces between separators but dropping a trailing one;
    // a limit of 2 leaves the rest in the last piece; -1 gives nothing; an empty separator returns
    // the whole text; and the text counts only up to its NUL byte, so ":3" after it is lost.
    const Case cases[] = {
        {",", "a,,b", 0, {"a", "", "b"}},
        {",", ",a", 0, {"", "a"}},
        {",", "a,b,", 0, {"a", "b"}},
        {",", "", 0, {}},
        {",", "a,b,c", 2, {"a", "b,c"}},
        {",", "a,b,c", 1, {"a,b,c"}},
        {",", "a,b,c", -1, {}},
        {"", "a,b", 0, {"a,b"}},
        {"::", "1::2::3", 0, {"1", "2", "3"}},
        {":", std::string("1:2\0:3", 6), 0, {"1", "2"}},
        {":", "00:03:25.47", 0, {"00", "03", "25.47"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(explode(c.separator, c.text, c.limit), c.expected)
            << "'" << c.text << "' limit " << c.limit;
    }
}

// Unlike explode, SplitToList keeps a trailing empty piece, and empty text gives one empty piece
// instead of none.
TEST(SplitToList, KeepsEveryPiece) {
    EXPECT_EQ(SplitToList("+", "a+b+"), (Pieces{"a", "b", ""}));
    EXPECT_EQ(SplitToList("+", ""), (Pieces{""}));
    EXPECT_EQ(SplitToList("+", "a++b"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitToList("+", "+a"), (Pieces{"", "a"}));
    EXPECT_EQ(SplitToList("", "a+b"), (Pieces{"a+b"}));
}

TEST(RandomString, AlphabetsFollowThePattern) {
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string digits = "0123456789";
    struct Case {
        char pattern;
        std::string alphabet;
    };
    // Digits 1 to 7 pick single alphabets or their unions; '9', '0' and 'x' all fall back to
    // digits and both cases of letters.
    const Case cases[] = {
        {'1', upper},
        {'2', lower},
        {'3', lower + upper},
        {'4', digits},
        {'5', digits + upper},
        {'6', digits + lower},
        {'7', digits + lower + upper},
        {'9', digits + lower + upper},
        {'0', digits + lower + upper},
        {'x', digits + lower + upper},
    };
    for (const auto& c : cases) {
        std::set<char> seen;
        // 4000 one-character draws per pattern, enough that each of at most 62 characters should
        // turn up, so the size check below catches an alphabet that misses its last letter.
        for (int i = 0; i < 4000; ++i) {
            const std::string s = RandomString(std::string(1, c.pattern));
            ASSERT_EQ(s.size(), 1u);
            ASSERT_NE(c.alphabet.find(s[0]), std::string::npos) << c.pattern << " gave " << s;
            seen.insert(s[0]);
        }
        // Every character, the last of each alphabet included, can be drawn.
        EXPECT_EQ(seen.size(), c.alphabet.size()) << "pattern " << c.pattern;
    }
    EXPECT_EQ(RandomString("22222222").size(), 8u);
    EXPECT_EQ(RandomString(std::string(300, '2')).size(), 300u);
    EXPECT_EQ(RandomString(""), "");
}

TEST(RandomString, CallsInTheSameInstantDiffer) {
    // Two downloads started together must never share a temporary name.
    std::vector<std::string> names(8 * 500);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread writes only its own slice, thread 3 filling indexes 1500 to 1999, so the
        // shared vector needs no lock.
        threads.emplace_back([&names, t] {
            for (int i = 0; i < 500; ++i) {
                names[t * 500 + i] = RandomString("22222222");
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // The set drops duplicates, so equal sizes mean all 4000 names are distinct.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(FmtFileSize, Table) {
    SeparatorGuard dot('.');
    // The rows fix the rules: below 1024 bytes stay bytes; Kb divides by 1024 and rounds halves
    // up, 1536 to 2 and 2560 to 3; 999999 / 1024 = 976.56 gives 977; from 1000000 Mb divides by
    // one million with two decimals, so 1048576 shows 1.05 and 5000000000 stays in Mb; negative
    // sizes print as bytes.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0 b"},
        {1023, "1023 b"},
        {1024, "1 Kb"},
        {1536, "2 Kb"},
        {2560, "3 Kb"},
        {999999, "977 Kb"},
        {1000000, "1.00 Mb"},
        {1048576, "1.05 Mb"},
        {-1, "-1 b"},
        {-2, "-2 b"},
        {5000000000LL, "5000.00 Mb"},
    };
    for (const auto& [size, text] : cases) {
        EXPECT_EQ(FmtFileSize(size), text) << size;
    }
}

TEST(FmtFileSize, UsesTheProcessWideSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(FmtFileSize(1048576), "1,05 Mb");
    // Switching again inside the test is fine: the guard restores the separator saved before the
    // first switch.
    SetDecimalSeparator('.');
    EXPECT_EQ(FmtFileSize(1048576), "1.05 Mb");
}

TEST(TimeToSec, ReadsTimesOfDay) {
    SeparatorGuard comma(',');
    EXPECT_DOUBLE_EQ(TimeToSec("00:01:23"), 83);
    EXPECT_DOUBLE_EQ(TimeToSec(""), 0);
    EXPECT_DOUBLE_EQ(TimeToSec("   "), 0);
    // Two parts read as hours and minutes: 1 × 3600 + 2 × 60 = 3720.
    EXPECT_DOUBLE_EQ(TimeToSec("01:02"), 3720);
    EXPECT_DOUBLE_EQ(TimeToSec(" 00:00:05 \r\n"), 5);
    EXPECT_DOUBLE_EQ(TimeToSec("00:01:23.45"), 83.045); // "." becomes "," and ",45" is 45 ms
    // Each field is checked against its range, so 25 hours, 60 minutes or 60 seconds throw, as do
    // letters and a fourth part.
    for (const char* bad : {"25:00:00", "00:60:00", "00:00:60", "ab", "1:2:3:4", "00:01:2x"}) {
        EXPECT_THROW(TimeToSec(bad), ConversionError) << bad;
    }
}

TEST(SecToTime, PadsEveryPart) {
    EXPECT_EQ(SecToTime(0), "00:00:00");
    EXPECT_EQ(SecToTime(59), "00:00:59");
    EXPECT_EQ(SecToTime(3661), "01:01:01");
    EXPECT_EQ(SecToTime(360000), "100:00:00");
    // 90500 ms is 90.5 s, shown as 00:01:30 with the half second dropped; the spaced form reads as
    // the same number.
    EXPECT_EQ(MSecToTime("90500"), "00:01:30");
    EXPECT_EQ(MSecToTime("90 500 ms"), "00:01:30");
    EXPECT_THROW(MSecToTime("none"), ConversionError);
    EXPECT_THROW(MSecToTime("99999999999"), ConversionError);
}

TEST(FileSize, ExactNamesAndWildcards) {
    test::TempDir dir;
    std::ofstream(dir / "clip.flv") << std::string(1234, 'x');
    EXPECT_EQ(FileSize((dir / "clip.flv").string()), 1234);
    EXPECT_EQ(FileSize((dir / "c?ip.*").string()), 1234);
    EXPECT_EQ(FileSize((dir / "*.flv").string()), 1234);
    // A name or wildcard that matches nothing gives 0, not an error.
    EXPECT_EQ(FileSize((dir / "missing.flv").string()), 0);
    EXPECT_EQ(FileSize((dir / "*.avi").string()), 0);
}

TEST(FindText, FindsWhatFindFinds) {
    const std::string text = "abaabaabbaabaabab aab";
    for (const std::string pattern : {"", "a", "aab", "abab", "aabab", "b aab", "bb", "abc"}) {
        // 21 is text.size() and 22 lies past the end, where find returns npos even for the empty
        // pattern.
        for (std::size_t from : {0u, 1u, 5u, 20u, 21u, 22u}) {
            EXPECT_EQ(FindText(text, pattern, from), text.find(pattern, from))
                << pattern << " from " << from;
        }
    }
    // The worst case of a naive search: a long run of one letter.
    const std::string run(100000, 'a');
    // A naive search would try about 50000 comparisons at each of 50000 starts here, far too slow
    // for a test.
    EXPECT_EQ(FindText(run, std::string(50000, 'a') + "b"), std::string::npos);
    EXPECT_EQ(FindText(run + "b", std::string(50000, 'a') + "b"), 50000u);
}

TEST(ShowableText, ControlCodesBecomeQuestionMarksAndLongTextIsCut) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found"},
        {"a\x1b[2Jb\x07"
         "c\bd\x7f",
         "a?[2Jb?c?d?"},
        {"line\r\nfake line\ttab", "line??fake line?tab"},
        {"csi \xC2\x9B"
         "31m, nbsp \xC2\xA0, \xE2\x80\x93",
         "csi ?31m, nbsp \xC2\xA0, \xE2\x80\x93"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowableText(c.text), c.shown);
    }
    // Text of exactly kMaxShownBytes is kept whole; it is cut only when longer.
    EXPECT_EQ(ShowableText(std::string(kMaxShownBytes, 'x')), std::string(kMaxShownBytes, 'x'));
    const std::string cut =
        ShowableText(std::string(kMaxShownBytes - 4, 'x') + "\xE2\x80\x93 more");
    // Four bytes short of the limit, the three bytes that follow are dropped together with the
    // rest, so no sequence is split before the "...".
    EXPECT_EQ(cut, std::string(kMaxShownBytes - 4, 'x') + "...");
    // Held shorter, to leave room for words around it.
    EXPECT_EQ(ShowableText("abc\x1b"
                           "def",
                           7),
              "abc?def");
    // With a limit of 7, "abc?def" fits exactly, while one byte more cuts to four bytes plus "..."
    // to stay at 7.
    EXPECT_EQ(ShowableText("abc\x1b"
                           "defg",
                           7),
              "abc?...");
}
