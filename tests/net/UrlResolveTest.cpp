#include "net/UrlResolve.h"

#include <gtest/gtest.h>

namespace vidmora {
namespace {

struct ResolveCase {
    const char* reference;
    const char* expected;
};

// The normal and abnormal examples of RFC 3986, section 5.4, against its base.
const ResolveCase kRfcCases[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},
};

TEST(UrlResolve, ResolvesTheRfcExamples) {
    for (const auto& c : kRfcCases) {
        EXPECT_EQ(ResolveUrl("http://a/b/c/d;p?q", c.reference), c.expected)
            << "reference \"" << c.reference << "\"";
    }
}

TEST(UrlResolve, ResolvesPlaylistStyleAddresses) {
    const std::string playlist = "https://127.0.0.1:8443/hls/v1/prog_index.m3u8?token=a/b";
    EXPECT_EQ(ResolveUrl(playlist, "seg0.ts"), "https://127.0.0.1:8443/hls/v1/seg0.ts");
    EXPECT_EQ(ResolveUrl(playlist, "../keys/k1.bin"), "https://127.0.0.1:8443/hls/keys/k1.bin");
    EXPECT_EQ(ResolveUrl(playlist, "/abs/seg.ts?x=1"), "https://127.0.0.1:8443/abs/seg.ts?x=1");
    EXPECT_EQ(ResolveUrl(playlist, "//other:81/s.ts"), "https://other:81/s.ts");
    EXPECT_EQ(ResolveUrl(playlist, "http://cdn.test/s.ts"), "http://cdn.test/s.ts");
    // A base without a path still gets a "/" in front of a relative reference.
    EXPECT_EQ(ResolveUrl("http://h:1", "s.ts"), "http://h:1/s.ts");
}

TEST(UrlResolve, ManyDotSegmentsAndTheLengthCap) {
    // Thousands of segments, half of them "..": resolved in one walk, to the right place.
    std::string path;
    for (int i = 0; i < 1000; ++i) {
        path += "d/../";
    }
    EXPECT_EQ(ResolveUrl("http://h/a/b", path + "s.ts"), "http://h/a/s.ts");
    EXPECT_EQ(ResolveUrl("http://h/a/b", "/x/.."), "http://h/");
    EXPECT_EQ(ResolveUrl("http://h/a/b", "/x/."), "http://h/x/");

    const std::string longName(kMaxAddressBytes, 'a');
    EXPECT_THROW(ResolveUrl("http://h/" + longName, "s.ts"), AddressTooLong);
    EXPECT_THROW(ResolveUrl("http://h/", longName), AddressTooLong);
    EXPECT_THROW(ResolveUrl("http://h/" + std::string(5000, 'a') + "/", std::string(5000, 'b')),
                 AddressTooLong); // each fits, what they make does not
}

} // namespace
} // namespace vidmora
