/*
 * Checks SplitLinks, which turns pasted text into links in the order they appear. Its result also
 * counts links dropped as repeats and links left untaken. A separate test shows it stops at
 * kMostLinksAtOnce and counts the rest in left.
 */
#include "intake/SplitLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidmora {
namespace {

TEST(SplitLinks, TakesTheLinksOfATextOnceEach) {
    struct Case {
        std::string text;
        std::vector<std::string> links;
        // Both counts default to zero, so most cases give only the text and the links expected.
        std::size_t repeated = 0;
        std::size_t left = 0;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"http://a.example/1", {"http://a.example/1"}},
        {"http://a.example/1\r\nHTTPS://b.example/2\n\n www.c.example/3\t",
         {"http://a.example/1", "HTTPS://b.example/2", "www.c.example/3"}},
        {"see http://a.example/1 and ftp://x.example/ or javascript:alert(1)",
         {"http://a.example/1"}},
        {"http://a.example/1 http://a.example/1 http://a.example/2",
         {"http://a.example/1", "http://a.example/2"},
         1},
        {"http://a.example/" + std::string(9000, 'x') + " http://b.example/",
         {"http://b.example/"},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const SplitLinksResult result = SplitLinks(c.text);
        EXPECT_EQ(result.links, c.links);
        EXPECT_EQ(result.repeated, c.repeated);
        EXPECT_EQ(result.left, c.left);
    }
}

TEST(SplitLinks, StopsTakingAtItsCap) {
    std::string text;
    // 1005 links, one per line. With the cap taken, the other 5 must show up in left.
    for (int i = 0; i < 1005; ++i) {
        text += "http://a.example/" + std::to_string(i) + "\n";
    }
    // A megabyte of zero bytes after the links adds neither links nor to the left count.
    text += std::string(1 << 20, '\0'); // binary junk is passed over
    const SplitLinksResult result = SplitLinks(text);
    EXPECT_EQ(result.links.size(), kMostLinksAtOnce);
    EXPECT_EQ(result.left, 5u);
}

} // namespace
} // namespace vidmora
