// How the answer to a request for a segment's byte range is judged: only the bytes asked for
// are ever taken, from a part that names them or a whole file that holds them.
#include "download/hls/HlsRangeAnswer.h"
#include "download/hls/HlsRangeRefused.h"

#include <gtest/gtest.h>

#include <optional>

namespace vidmora {
namespace {

// Each case is one reply to the same request, given to JudgeHlsRangeAnswer as the known total,
// status, Content-Range text and body length. A case with a part expects exactly that part back,
// and any other case expects HlsRangeRefused.
TEST(HlsRangeAnswer, TakesOnlyTheBytesAskedFor) {
    struct Case {
        const char* name;
        // -1 means no total is known before the reply. Otherwise the reply's stated total, or for
        // a 200 the body length, must match it, as the two "another ... size" cases show.
        std::int64_t knownTotal;
        int status;
        std::string contentRange;
        std::size_t bodySize;
        // For a 206, from is 0 because the body begins at the asked bytes. For a 200, from is
        // where they sit in the body: a 5000-byte whole file gives {1000, 1000, 5000}, so the
        // first 1000 bytes are skipped and the next 1000 taken.
        std::optional<HlsRangePart> taken; // none: refused
    };
    // Asked: bytes 1000-1999 of a file of 5000.
    const HlsByteRange asked{1000, 1000};
    // A reply that starts where asked and stops early is taken at its real length. A stated total
    // of 1500 cannot hold bytes up to 1999 and is refused, and so is a reversed range like
    // 1999-1000.
    const Case cases[] = {
        {"exact", -1, 206, "bytes 1000-1999/5000", 1000, HlsRangePart{0, 1000, 5000}},
        {"exact, size not given", 5000, 206, "bytes 1000-1999/*", 1000, HlsRangePart{0, 1000, -1}},
        {"honestly shorter", 5000, 206, "bytes 1000-1499/5000", 500, HlsRangePart{0, 500, 5000}},
        {"other bytes of the same length", -1, 206, "bytes 2000-2999/5000", 1000, std::nullopt},
        {"starting early", -1, 206, "bytes 999-1999/5000", 1001, std::nullopt},
        {"running past the end asked", -1, 206, "bytes 1000-2000/5000", 1001, std::nullopt},
        {"another full size", 5000, 206, "bytes 1000-1999/6000", 1000, std::nullopt},
        {"a file that ends early", -1, 206, "bytes 1000-1499/1500", 500, std::nullopt},
        {"a body of another length", -1, 206, "bytes 1000-1999/5000", 999, std::nullopt},
        {"no Content-Range", -1, 206, "", 1000, std::nullopt},
        {"a malformed Content-Range", -1, 206, "bytes 1999-1000/5000", 1000, std::nullopt},
        {"the whole file", -1, 200, "", 5000, HlsRangePart{1000, 1000, 5000}},
        {"a whole file too short", -1, 200, "", 1500, std::nullopt},
        {"a whole file of another size", 6000, 200, "", 5000, std::nullopt},
        {"another success status", -1, 204, "", 0, std::nullopt},
    };
    // SCOPED_TRACE adds the case name to every failure raised inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.taken) {
            const HlsRangePart part =
                JudgeHlsRangeAnswer(asked, c.knownTotal, c.status, c.contentRange, c.bodySize);
            EXPECT_EQ(part.from, c.taken->from);
            EXPECT_EQ(part.length, c.taken->length);
            EXPECT_EQ(part.total, c.taken->total);
        } else {
            EXPECT_THROW(
                JudgeHlsRangeAnswer(asked, c.knownTotal, c.status, c.contentRange, c.bodySize),
                HlsRangeRefused);
        }
    }
}

} // namespace
} // namespace vidmora
