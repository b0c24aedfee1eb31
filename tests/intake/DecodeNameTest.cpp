/*
 * Tests ReplaceAll and the _decode_name family. ReplaceAll is the single-pass, left-to-right
 * replacement the decoders build on. Each decoder applies its own ordered table of steps once over
 * the text, so a step's position in the table decides how many levels of escaping are undone. The
 * service-specific tables differ in which escapes they know, in their letter case and in their
 * order, as the cases trace.
 */
#include "intake/DecodeName.h"
#include "intake/Replacement.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vidmora;

namespace {

// A raw name and the text its decoder must return.
struct Case {
    std::string raw;
    std::string decoded;
};

using Decoder = std::function<std::string(const std::string&)>;

// Runs one decoder over all cases and names the raw input of any mismatch.
void ExpectDecodes(const Decoder& decode, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.raw), c.decoded) << "raw: " << c.raw;
    }
}

} // namespace

TEST(ReplaceAll, OnePassLeftToRightWithoutOverlap) {
    // After each match the scan resumes past the replaced text. "aaa" therefore yields "ba", not
    // "bb".
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b", LetterCase::Exact), "bb");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b", LetterCase::Exact), "ba");
    // What a step inserts is not searched again by that step.
    EXPECT_EQ(ReplaceAll("%2525", "%25", "%", LetterCase::Exact), "%25");
    EXPECT_EQ(ReplaceAll("//x///", "//", "/", LetterCase::Exact), "/x//");
    // An empty search string leaves the text unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "z", LetterCase::Exact), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "z", LetterCase::Any), "");
    // LetterCase::Any folds ASCII letters only, so "Ab" and "aB" both match "ab".
    EXPECT_EQ(ReplaceAll("xAbyaBz", "ab", "-", LetterCase::Any), "x-y-z");
    EXPECT_EQ(ReplaceAll("xAbyaBz", "ab", "-", LetterCase::Exact), "xAbyaBz");
}

TEST(ReplaceAll, AnyCaseLeavesMultiByteCharactersAlone) {
    // "É" is C3 89, "é" is C3 A9: ASCII folding must not treat them as one letter.
    EXPECT_EQ(ReplaceAll("\xC3\x89t\xC3\xA9", "\xC3\xA9", "e", LetterCase::Any), "\xC3\x89te");
}

TEST(DecodeName, PrimaryTableStepByStep) {
    // Each case exercises a single step of the primary table.
    ExpectDecodes(_decode_name, {
                                    {"", ""},
                                    {"Rock &amp; Roll", "Rock & Roll"},
                                    {"it&#039;s it&#39;s", "it's it's"},
                                    {"&quot;quoted&quot;", "\"quoted\""},
                                    {"a&nbsp;b", "a b"},
                                    {"line%0Abreak", "linebreak"},
                                    {"%22x%22 %26 %27y%27", "\"x\" & 'y'"},
                                    {"%5Bx%5D%20%7By%7D%7C", "[x] {y}|"},
                                    {"a%3Ab%2Fc%3Fd%3Be%3Df%2Cg%2Bh", "a:b/c?d;e=f,g+h"},
                                    {"back%5Cslash", "backslash"},
                                    {"100%25 sure", "100% sure"},
                                    {"a\\\\b", "ab"},
                                    {"a\\/b", "a/b"},
                                    {"a\\b", "a\\b"},
                                    {"Plain title 123", "Plain title 123"},
                                });
}

TEST(DecodeName, OnlyTheFirstStepIgnoresCase) {
    ExpectDecodes(_decode_name, {
                                    // Step 1 has no letters, so case plays no part there...
                                    {"&#039;", "'"},
                                    // ...and every later step is exact.
                                    {"&QUOT;x&Quot;", "&QUOT;x&Quot;"},
                                    {"&AMP; &NBSP;", "&AMP; &NBSP;"},
                                    {"%0A%0a", "%0a"},
                                    {"%2f%3a%5b", "%2f%3a%5b"},
                                });
    // Step 1 of the Dailymotion table is a named reference, and it is found in any case.
    EXPECT_EQ(_decode_name_dailymotion("&QUOT;x&Quot;"), "\"x\"");
    // "&AMP;" stays because only step 1 ignores case, and "&amp;" is a later step.
    EXPECT_EQ(_decode_name_dailymotion("&AMP;"), "&AMP;");
}

// Every step runs once, so one level of escaping is undone per matching step. "&amp;quot;" keeps
// its inner "&quot;", because the "&quot;" step has already run.
TEST(DecodeName, ReferencesBeforeEscapesOnePassEach) {
    ExpectDecodes(_decode_name, {
                                    {"&amp;quot;", "&quot;"},
                                    {"&amp;amp;", "&amp;"},
                                    {"%2526", "&"},     // %25 -> %, then %26 -> &
                                    {"%252541", "%41"}, // decoded twice, %41 has no step
                                    {"%25252F", "/"},   // twice, then step 17
                                    {"%25250A", "%0A"}, // %0A is step 6, before the %25 steps
                                    {"%255C", ""},      // appears after 7 and 8, removed by 14
                                    {"&lt;b&gt; &#60; %3C", "&lt;b&gt; &#60; %3C"},
                                    {"\\\\\\/", "/"}, // "\\" removed first, then "\/"
                                    {"\\\\/", "/"},
                                });
}

TEST(DecodeName, BreakUsesLowerCaseEscapes) {
    // This table knows lower-case hex escapes only, so "%0A" and "%5B" stay while their lower-case
    // forms are decoded.
    ExpectDecodes(_decode_name_break,
                  {
                      {"", ""},
                      {"a%0ab%0Ac", "ab%0Ac"},
                      {"%5bx%5d%20%3a%2f%3f%3b%3d%26%2c%2b%7c%27", "[x] :/?;=&,+|'"},
                      {"%5Bx%5D", "%5Bx%5D"},
                      {"%25252f", "/"},
                      {"Tom &amp; Jerry &#39;s &quot;x&quot;&nbsp;", "Tom & Jerry 's \"x\" "},
                      {"a\\\\b\\/c", "ab\\/c"}, // no "\/" step here
                      {"%22%7b", "%22%7b"},
                  });
}

TEST(DecodeName, XTube) {
    // This table has no steps for %25, %0A, %27, %22 or %2B, so those escapes pass through
    // unchanged.
    ExpectDecodes(_decode_name_xtube, {
                                          {"", ""},
                                          {"&#039;&#39;&quot;&nbsp;&amp;", "''\" &"},
                                          {"%5Bx%5D%20%3A%2F%3F%3B%3D%26%2C%7C", "[x] :/?;=&,|"},
                                          {"%25%0A%27%22%2B", "%25%0A%27%22%2B"},
                                          {"a\\\\b\\/c", "ab/c"},
                                      });
}

TEST(DecodeName, FacebookEscapedPercentSigns) {
    ExpectDecodes(_decode_name_facebook,
                  {
                      {"", ""},
                      {"a\\u00255Cb", "ab"},
                      {"a\\U00255cb", "ab"}, // step 1 ignores case
                      {"a\\U00252Fb", "a\\U00252Fb"},
                      {"\\u00252F\\u00253F\\u00253D\\u002526\\u00253A", "/?=&:"},
                      {"http:\\/\\/x", "http://x"},
                      {"%2F &amp;", "%2F &amp;"},
                  });
}

TEST(DecodeName, Dailymotion) {
    // The %25 step runs after %2F here, so "%252F" ends as "%2F". Neither "&#39;" nor "%27" is
    // decoded.
    ExpectDecodes(_decode_name_dailymotion, {
                                                {"", ""},
                                                {"&quot;&nbsp;&amp;", "\" &"},
                                                {"%5Bx%5D%20%3A%2F%3F%3D%26", "[x] :/?=&"},
                                                {"%252F", "%2F"}, // %25 comes after %2F here
                                                {"a%5Cb\\\\c\\d", "abc\\d"},
                                                {"&#39;%27", "&#39;%27"},
                                            });
}

TEST(DecodeName, MetacafeTurnsEscapedBackslashIntoSlash) {
    // In this table "%5C" becomes '/', not nothing. The final step replaces "//" with '/' once per
    // pair, so "a///b" keeps two slashes.
    ExpectDecodes(_decode_name_metacafe,
                  {
                      {"", ""},
                      {"&quot;&nbsp;&amp;", "\" &"},
                      {"a%5Cb", "a/b"},
                      {"%7D%22%3A%2F%3F%3D%26%2C", "}\":/?=&,"},
                      {"%255C", "/"},
                      {"http:%2F%2Fx", "http:/x"}, // the last step folds "//"
                      {"a///b", "a//b"},
                      {"\\\\", "\\\\"},
                  });
}
