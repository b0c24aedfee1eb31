// What a new run trusts of the file an earlier run left: never a byte that is not the
// server's, so a map of missing ranges that the file on disk no longer fits falls back to the
// bytes in order from its start.
#include "download/KeptPart.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

TEST(KeptPart, TrustsTheMapOnlyWhileTheFileFitsIt) {
    struct Case {
        std::string name;
        std::size_t fileSize;
        std::int64_t total;
        std::vector<ByteRange> missing;
        std::int64_t held;                   // expected
        std::vector<ByteRange> missingAfter; // expected
    };
    const std::vector<Case> cases = {
        {"a single stream's file", 400, 1000, {}, 400, {}},
        {"two gaps", 1000, 1000, {{100, 200}, {500, 600}}, 800, {{100, 200}, {500, 600}}},
        {"a gap up to the end",
         700,
         1000,
         {{200, 300}, {700, 1000}},
         600,
         {{200, 300}, {700, 1000}}},
        {"the file was cut short", 650, 1000, {{200, 300}, {700, 1000}}, 200, {}},
        {"ranges out of order", 1000, 1000, {{500, 600}, {100, 200}}, 100, {}},
        {"overlapping ranges", 1000, 1000, {{100, 300}, {200, 400}}, 100, {}},
        {"a range beyond the size", 1000, 1000, {{900, 1200}}, 900, {}},
        {"size not known", 1000, -1, {{100, 200}}, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::WriteFile(dir / "part.flv", std::string(c.fileSize, 'x'));
        TItem item;
        item.saveto = dir.path().string();
        item.filenamet = "part.flv";
        item.partialTotal = c.total;
        item.partialMissing = c.missing;
        const std::optional<PartialFile> kept = KeptPart(item);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->held, c.held);
        EXPECT_EQ(kept->missing, c.missingAfter);
        EXPECT_EQ(kept->total, c.total);
    }
}

TEST(KeptPart, NothingIsKeptWithoutAFileOrForAPlaylist) {
    test::TempDir dir;
    TItem item;
    item.saveto = dir.path().string();
    EXPECT_FALSE(KeptPart(item)) << "no temporary file yet";
    item.filenamet = "gone.flv";
    EXPECT_FALSE(KeptPart(item)) << "the file was deleted";
    test::WriteFile(dir / "gone.flv", "abc");
    EXPECT_TRUE(KeptPart(item));
    item.size = kSizePlaylist;
    EXPECT_FALSE(KeptPart(item)) << "a playlist is fetched again whole";
}

} // namespace
} // namespace vidmora
