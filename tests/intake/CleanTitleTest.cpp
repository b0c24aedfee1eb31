#include "intake/CleanTitle.h"

#include <gtest/gtest.h>

using namespace vidmora;

TEST(CleanTitle, Cases) {
    struct Case {
        std::string title, clean;
    };
    const Case cases[] = {
        {"", ""},
        {"Plain Title 2024", "Plain Title 2024"},
        {"Word - Other", "Word  Other"},     // the blanks around a removed '-' stay
        {"Best youtube clip", "Best  clip"}, // and around a removed "youtube"
        {"YouTube: the YOUTUBE show", "the  show"},
        {"a\"b*c-d/e:f?g\\h|i\rj\nk", "abcdefghijk"},
        {"<b>bold</b> & 'quoted'", "<b>bold<b> & 'quoted'"},
        {"-\"*/:?\\|", ""},
        {"youtube", ""},
        {std::string("part\0one", 8), "partone"}, // a NUL would cut the file name
        {"you-tube rocks", "rocks"},              // the set goes first, then "youtube"
        {"youyoutubetube", "youtube"},            // one pass
        {"  \t padded \x01\x1f ", "padded"},
        // Every control code goes, also inside: a title must not write into a terminal.
        {"\x7f"
         "del\x7f",
         "del"},
        {"\x1b[31mred\x1b[0m \a\bbell\x1b]0;x\x07", "[31mred[0m bell]0;x"},
        // Multi-byte characters stay whole, whatever their bytes.
        {"Caf\xC3\xA9 \xE2\x80\x93 Stra\xC3\x9F"
         "e",
         "Caf\xC3\xA9 \xE2\x80\x93 Stra\xC3\x9F"
         "e"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC/\xE5\xA4\xA7\xE9\x98\xAA",
         "\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE9\x98\xAA"},
        {"\xC2\xBF"
         "Qu\xC3\xA9?\xC2\xA0",
         "\xC2\xBF"
         "Qu\xC3\xA9\xC2\xA0"}, // U+00A0 is not trimmed
        {"\xF0\x9F\x8E\xAC clip | part 1", "\xF0\x9F\x8E\xAC clip  part 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanTitle(c.title), c.clean) << "title: " << c.title;
    }
}
