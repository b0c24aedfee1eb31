// The demo site serves what its catalogue promises: pages shaped for the grabber, media
// answers behind cookie and Referer, streams with and without length, faults, HLS.

#include "support/DemoSiteSuite.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <regex>

using vidmora::test::DemoSite;

namespace {

struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
    curl_off_t contentLength = -1;
    long redirects = 0;
};

// One libcurl handle with its own cookie store, like a browser tab.
class Browser {
public:
    explicit Browser(const std::string& caFile = "") : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        if (!caFile.empty()) {
            curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.c_str());
        }
    }
    ~Browser() { curl_easy_cleanup(curl_); }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    Reply get(const std::string& url, const std::string& referer = "",
              const std::string& range = "", long timeoutMs = 30000) {
        return perform(url, referer, range, timeoutMs, false);
    }
    Reply head(const std::string& url) { return perform(url, "", "", 30000, true); }

private:
    static size_t collect(char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    Reply perform(const std::string& url, const std::string& referer, const std::string& range,
                  long timeoutMs, bool headOnly) {
        Reply reply;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_REFERER, referer.empty() ? nullptr : referer.c_str());
        curl_easy_setopt(curl_, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl_, CURLOPT_NOBODY, headOnly ? 1L : 0L);
        curl_easy_setopt(curl_, CURLOPT_HTTPGET, headOnly ? 0L : 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Browser::collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Browser::collect);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &reply.headers);
        reply.code = curl_easy_perform(curl_);
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reply.contentLength);
        curl_easy_getinfo(curl_, CURLINFO_REDIRECT_COUNT, &reply.redirects);
        return reply;
    }

    CURL* curl_;
};

std::string between(const std::string& text, const std::string& start, const std::string& end) {
    const size_t from = text.find(start);
    if (from == std::string::npos) {
        return "";
    }
    const size_t to = text.find(end, from + start.size());
    return to == std::string::npos ? ""
                                   : text.substr(from + start.size(), to - from - start.size());
}

// Assembles "var media_N=" the way the page grabber does: comments out, pieces at "+",
// each piece's string value looked up in the page, `" + "` joins removed.
std::string mediaAddress(const std::string& page, int index) {
    std::string expression = between(page, "var media_" + std::to_string(index) + "=", ";");
    expression = std::regex_replace(expression, std::regex(R"(/\*.*?\*/)"), "");
    std::string address;
    std::stringstream pieces(expression);
    for (std::string piece; std::getline(pieces, piece, '+');) {
        piece = std::regex_replace(piece, std::regex(R"(^\s+|\s+$)"), "");
        if (!piece.empty()) {
            const size_t at = page.find(piece + "=");
            const size_t open = page.find('"', at);
            address += page.substr(open + 1, page.find("\";", open + 1) - open - 1);
        }
    }
    for (size_t join = address.find("\" + \""); join != std::string::npos;
         join = address.find("\" + \"")) {
        address.erase(join, 5);
    }
    return address;
}

std::string decryptAes128(const std::string& data, const std::string& key,
                          const unsigned char* iv) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string out(data.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()), iv);
    EVP_DecryptUpdate(context, bytes, &written, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
    const bool ok = EVP_DecryptFinal_ex(context, bytes + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    out.resize(ok ? static_cast<size_t>(written + last) : 0);
    return out;
}

bool looksLikeTransportStream(const std::string& data) {
    return data.size() >= 376 && data[0] == 0x47 && data[188] == 0x47;
}

class DemoSiteTest : public vidmora::test::DemoSiteSuite<DemoSiteTest> {
protected:
    static std::string at(const std::string& path) { return site->httpBase() + path; }
};

} // namespace

TEST_F(DemoSiteTest, PageCarriesTitleQualitiesMediaExpressionsAndViews) {
    Browser browser;
    const Reply page = browser.get(site->pageUrl("json-basic"));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(between(page.body, "<title>", "</title>"), "Sunset Drive - vidmora.com");
    EXPECT_EQ(between(page.body, "<span class=\"count\">", "</"), "12,345");
    const std::string section = between(page.body, "\"mediaDefinitions\":[", "]");
    EXPECT_NE(section.find("\"quality\":\"1080\""), std::string::npos);
    EXPECT_LT(section.find("\"quality\":\"720\""), section.find("\"quality\":\"480\""));
    EXPECT_NE(page.body.find("\" + \""), std::string::npos) << "a piece of two joined strings";
    EXPECT_NE(page.headers.find("vm_session="), std::string::npos);
    for (int index = 0; index < 4; ++index) {
        EXPECT_TRUE(mediaAddress(page.body, index).starts_with(at("/video/get_media?")))
            << mediaAddress(page.body, index);
    }
    EXPECT_NE(mediaAddress(page.body, 2).find("&q=480"), std::string::npos);

    const Reply hlsPage = browser.get(site->pageUrl("hls-ts"));
    EXPECT_EQ(mediaAddress(hlsPage.body, 1), at("/hls/hls-ts/master-720.m3u8"));

    EXPECT_EQ(browser.get(site->pageUrl("no-title")).body.find("<title>"), std::string::npos);
    EXPECT_EQ(browser.get(site->pageUrl("no-such-video")).status, 404);
    EXPECT_NE(browser.get(at("/")).body.find("viewkey=stream-stall"), std::string::npos);
}

TEST_F(DemoSiteTest, MediaRequestNeedsThePageCookieAndTheReferer) {
    Browser withPage;
    const std::string page = withPage.get(site->pageUrl("json-basic")).body;
    const std::string media = mediaAddress(page, 2);
    Browser otherPage;
    otherPage.get(site->pageUrl("json-flv"));
    Browser noPage;

    EXPECT_EQ(noPage.get(media, site->pageUrl("json-basic")).status, 403) << "no cookie";
    EXPECT_EQ(otherPage.get(media, site->pageUrl("json-basic")).status, 403)
        << "another video's cookie";
    EXPECT_EQ(withPage.get(media).status, 403) << "no Referer";
    EXPECT_EQ(withPage.get(media, site->pageUrl("json-flv")).status, 403) << "wrong Referer";

    const Reply answer = withPage.get(media, site->pageUrl("json-basic"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("http:\\/\\/127.0.0.1"), std::string::npos);
    const auto files = nlohmann::json::parse(answer.body);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[1]["quality"], "480");
    EXPECT_EQ(files[1]["videoUrl"], at("/media/json-basic/480.mp4"));
}

TEST_F(DemoSiteTest, JsonAnswersKeepTheirOrderAndKinds) {
    struct Case {
        std::string key;
        std::string firstQuality; // as JSON text
        size_t files;
        bool valid;
    };
    for (const Case& c :
         {Case{"json-reverse", "1080", 4, true}, Case{"json-flv", "\"480\"", 1, true},
          Case{"json-only-hq", "\"1080\"", 1, true}, Case{"bad-json", "", 0, false}}) {
        Browser browser;
        const std::string page = browser.get(site->pageUrl(c.key)).body;
        const Reply answer = browser.get(mediaAddress(page, 0), site->pageUrl(c.key));
        ASSERT_EQ(answer.status, 200) << c.key;
        const auto files = nlohmann::json::parse(answer.body, nullptr, false);
        ASSERT_EQ(!files.is_discarded(), c.valid) << c.key;
        if (c.valid) {
            EXPECT_EQ(files.size(), c.files) << c.key;
            EXPECT_EQ(files[0]["quality"].dump(), c.firstQuality) << c.key;
        }
    }
}

TEST_F(DemoSiteTest, StreamsAnswerWithLengthChunkedRedirectedAndInRanges) {
    Browser browser;
    const Reply head = browser.head(at("/media/json-basic/480.mp4"));
    const Reply full = browser.get(at("/media/json-basic/480.mp4"));
    ASSERT_EQ(full.status, 200);
    EXPECT_GT(full.body.size(), 10000u);
    EXPECT_EQ(head.contentLength, static_cast<curl_off_t>(full.body.size()));
    EXPECT_EQ(full.body.substr(4, 4), "ftyp");
    EXPECT_EQ(browser.get(at("/media/json-flv/480.flv")).body.substr(0, 3), "FLV");

    const Reply chunked = browser.get(at("/media/stream-chunked/480.mp4"));
    EXPECT_EQ(chunked.body, full.body);
    EXPECT_EQ(chunked.contentLength, -1);
    EXPECT_EQ(browser.head(at("/media/stream-chunked/480.mp4")).contentLength, -1);

    const Reply redirected = browser.get(at("/media/stream-redirect/480.mp4"));
    EXPECT_EQ(redirected.redirects, 2);
    EXPECT_EQ(redirected.body, full.body);

    const Reply part = browser.get(at("/media/json-basic/480.mp4"), "", "100-199");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, full.body.substr(100, 100));
}

TEST_F(DemoSiteTest, StreamFaultsFailTheWayTheyPromise) {
    Browser browser;
    const size_t size = browser.get(at("/media/json-basic/480.mp4")).body.size();
    EXPECT_EQ(browser.head(at("/media/json-hq-404/1080.mp4")).status, 404);
    EXPECT_EQ(browser.head(at("/media/json-hq-404/480.mp4")).status, 200);
    struct Case {
        std::string key;
        CURLcode code;
        long status;
        size_t atMost; // bytes received at most
    };
    for (const Case& c :
         {Case{"stream-404", CURLE_OK, 404, 100}, Case{"stream-500", CURLE_OK, 500, 100},
          Case{"stream-truncated", CURLE_PARTIAL_FILE, 200, size / 2},
          Case{"stream-reset", CURLE_RECV_ERROR, 200, size / 2},
          Case{"stream-stall", CURLE_OPERATION_TIMEDOUT, 200, size / 4}}) {
        Browser fresh;
        const Reply reply = fresh.get(at("/media/" + c.key + "/480.mp4"), "", "", 1500);
        EXPECT_EQ(reply.code, c.code) << c.key << ": " << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, c.status) << c.key;
        EXPECT_LE(reply.body.size(), c.atMost) << c.key;
        if (c.status == 200) {
            EXPECT_EQ(fresh.head(at("/media/" + c.key + "/480.mp4")).contentLength,
                      static_cast<curl_off_t>(size))
                << c.key;
        }
    }
}

// The faulty file's lying answers, as a client sees them; a body without a length ends with
// its connection at once, not after the keep-alive time.
TEST_F(DemoSiteTest, FaultyFileAnswersLieTheWayTheyPromise) {
    struct Case {
        std::string query;
        std::string range;
        CURLcode code;
        long status;
        curl_off_t contentLength;
        size_t bodyBytes;
        std::string header; // a header line the answer carries; empty: none asked
    };
    const Case cases[] = {
        {"short-body=300", "", CURLE_PARTIAL_FILE, 200, 1000, 300, ""},
        {"short-body=300&no-length=1", "", CURLE_OK, 200, -1, 300, "Connection: close"},
        {"no-length=1", "", CURLE_OK, 200, -1, 1000, ""},
        {"empty-body=1", "", CURLE_OK, 200, 0, 0, ""},
        {"empty-body=1&no-length=1", "", CURLE_OK, 200, -1, 0, ""},
        {"gzip=1", "", CURLE_OK, 200, 1000, 1000, "Content-Encoding: gzip"},
        {"star-total=1", "100-", CURLE_OK, 206, 900, 900, "Content-Range: bytes 100-999/*"},
        {"cap-range=200", "100-", CURLE_OK, 206, 200, 200, "Content-Range: bytes 100-299/1000"},
        {"cap-range=200&star-total=1", "100-149", CURLE_OK, 206, 50, 50,
         "Content-Range: bytes 100-149/*"},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query + " " + c.range);
        const std::string url =
            at("/fault/lie" + std::to_string(++file) + "?bytes=1000&" + c.query);
        Browser browser;
        const Reply reply = browser.get(url, "", c.range, 1500);
        EXPECT_EQ(reply.code, c.code) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.contentLength, c.contentLength);
        EXPECT_EQ(reply.body.size(), c.bodyBytes);
        if (!c.header.empty()) {
            EXPECT_NE(reply.headers.find(c.header + "\r\n"), std::string::npos) << reply.headers;
        }
        // The sizes a HEAD gives are the file's, whatever the GET does.
        EXPECT_EQ(Browser().head(url).contentLength, 1000);
    }
}

TEST_F(DemoSiteTest, HlsMasterLeadsToSegmentsOfEveryKind) {
    Browser browser;
    const std::string page = browser.get(site->pageUrl("hls-ts")).body;
    EXPECT_EQ(browser.get(mediaAddress(page, 2)).status, 403) << "no Referer";
    const Reply master = browser.get(mediaAddress(page, 2), site->pageUrl("hls-ts"));
    ASSERT_EQ(master.status, 200);
    EXPECT_NE(master.body.find("#EXT-X-I-FRAME-STREAM-INF"), std::string::npos);
    EXPECT_EQ(between(master.body, "#EXT-X-STREAM-INF:", "\n#"),
              "BANDWIDTH=400000,RESOLUTION=320x240\nmedia-480.m3u8");
    Browser cookieless;
    EXPECT_EQ(cookieless.get(mediaAddress(page, 1), site->pageUrl("hls-ts")).status, 200)
        << "the high-quality master needs only the Referer";

    const std::string media = browser.get(at("/hls/hls-ts/media-480.m3u8")).body;
    EXPECT_NE(media.find("#EXT-X-ENDLIST"), std::string::npos);
    EXPECT_TRUE(looksLikeTransportStream(browser.get(at("/hls/hls-ts/seg-0.ts")).body));

    EXPECT_NE(browser.get(at("/hls/hls-ts-abs/media-480.m3u8"))
                  .body.find("\n" + at("/hls/hls-ts-abs/seg-0.ts")),
              std::string::npos);
    const std::string fmp4 = browser.get(at("/hls/hls-fmp4/media-480.m3u8")).body;
    EXPECT_NE(fmp4.find("#EXT-X-MAP:URI=\"init.mp4\""), std::string::npos);
    EXPECT_EQ(browser.get(at("/hls/hls-fmp4/init.mp4")).body.substr(4, 4), "ftyp");
    EXPECT_EQ(browser.get(at("/hls/hls-live/media-480.m3u8")).body.find("#EXT-X-ENDLIST"),
              std::string::npos);
    const std::string longList = browser.get(at("/hls/hls-long/media-480.m3u8")).body;
    EXPECT_NE(longList.find("\nseg-99.ts\n"), std::string::npos);
    EXPECT_EQ(longList.find("\nseg-100.ts\n"), std::string::npos);
    EXPECT_NE(
        browser.get(at("/hls/hls-master-as-media/media-480.m3u8")).body.find("#EXT-X-STREAM-INF"),
        std::string::npos);
}

TEST_F(DemoSiteTest, HlsByteRangesAndEncryptedSegmentsGiveTheSegmentBytes) {
    Browser browser;
    const std::string plain = browser.get(at("/hls/hls-ts/seg-1.ts")).body;
    const std::string first = browser.get(at("/hls/hls-ts/seg-0.ts")).body;

    const std::string ranges = browser.get(at("/hls/hls-byterange/media-480.m3u8")).body;
    EXPECT_NE(ranges.find("#EXT-X-BYTERANGE:" + std::to_string(first.size()) + "@0\n"),
              std::string::npos);
    EXPECT_NE(ranges.find("#EXT-X-BYTERANGE:" + std::to_string(plain.size()) + "\n"),
              std::string::npos);
    const Reply second = browser.get(at("/hls/hls-byterange/all.ts"), "",
                                     std::to_string(first.size()) + "-" +
                                         std::to_string(first.size() + plain.size() - 1));
    EXPECT_EQ(second.status, 206);
    EXPECT_EQ(second.body, plain);

    const std::string explicitList = browser.get(at("/hls/hls-aes-iv/media-480.m3u8")).body;
    const std::string ivHex = between(explicitList, "IV=0x", "\n");
    ASSERT_EQ(ivHex.size(), 32u);
    unsigned char iv[16];
    for (int i = 0; i < 16; ++i) {
        iv[i] = static_cast<unsigned char>(std::stoi(ivHex.substr(2 * i, 2), nullptr, 16));
    }
    const std::string key = browser.get(at("/hls/hls-aes-iv/key.bin")).body;
    ASSERT_EQ(key.size(), 16u);
    EXPECT_EQ(decryptAes128(browser.get(at("/hls/hls-aes-iv/seg-1.ts")).body, key, iv), plain);

    const std::string sequenceList = browser.get(at("/hls/hls-aes-seq/media-480.m3u8")).body;
    EXPECT_NE(sequenceList.find("#EXT-X-MEDIA-SEQUENCE:7"), std::string::npos);
    EXPECT_NE(sequenceList.find("URI=\"" + at("/hls/hls-aes-seq/key.bin") + "\""),
              std::string::npos);
    unsigned char sequenceIv[16] = {};
    sequenceIv[15] = 8; // segment 1 of a list starting at sequence 7
    EXPECT_EQ(decryptAes128(browser.get(at("/hls/hls-aes-seq/seg-1.ts")).body, key, sequenceIv),
              plain);
}

TEST_F(DemoSiteTest, FlakySegmentRecoversPerPlaylistFetchAndBrokenOneNever) {
    Browser browser;
    for (int run = 0; run < 2; ++run) {
        const std::string list = browser.get(at("/hls/hls-flaky/media-480.m3u8")).body;
        const std::string uri = between(list, "\nseg-1.ts", "\n");
        ASSERT_TRUE(uri.starts_with("?run=")) << list;
        const std::string segment = at("/hls/hls-flaky/seg-1.ts" + uri);
        EXPECT_EQ(browser.get(segment).status, 500);
        EXPECT_EQ(browser.get(segment).status, 500);
        EXPECT_EQ(browser.get(segment).status, 200);
        EXPECT_EQ(browser.get(segment).status, 200);
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(browser.get(at("/hls/hls-broken/seg-2.ts")).status, 500);
    }
    EXPECT_EQ(browser.get(at("/hls/hls-broken/seg-1.ts")).status, 200);
}

TEST(DemoSiteOptionsTest, BigStreamIsAPatternOfTheConfiguredLength) {
    DemoSite site({.delayMs = 20, .extraArgs = {"--big-bytes", "3000000"}});
    Browser browser;
    EXPECT_EQ(browser.head(site.httpBase() + "/media/stream-big/480.mp4").contentLength, 3000000);
    const Reply big = browser.get(site.httpBase() + "/media/stream-big/480.mp4");
    ASSERT_EQ(big.body.size(), 3000000u);
    for (size_t offset : {size_t{0}, size_t{250}, size_t{251}, size_t{1048427}, size_t{2999999}}) {
        EXPECT_EQ(static_cast<unsigned char>(big.body[offset]), offset % 251) << offset;
    }
    EXPECT_EQ(browser.get(site.httpBase() + "/big.bin?bytes=1234").body.size(), 1234u);
}

TEST(DemoSiteOptionsTest, HttpsServesTheSamePagesWithHttpsAddresses) {
    DemoSite site({.https = true});
    ASSERT_TRUE(site.httpsBase().starts_with("https://127.0.0.1:"));
    Browser browser(site.caFile().string());
    const Reply page = browser.get(site.pageUrl("json-basic", true));
    ASSERT_EQ(page.code, CURLE_OK) << curl_easy_strerror(page.code);
    const std::string media = mediaAddress(page.body, 2);
    EXPECT_TRUE(media.starts_with(site.httpsBase() + "/video/get_media?")) << media;
    const Reply answer = browser.get(media, site.pageUrl("json-basic", true));
    EXPECT_NE(answer.body.find("https:\\/\\/127.0.0.1"), std::string::npos) << answer.body;

    Browser untrusting;
    EXPECT_EQ(untrusting.get(site.pageUrl("json-basic", true)).code,
              CURLE_PEER_FAILED_VERIFICATION);
}

TEST(DemoSiteOptionsTest, BadOptionsStopTheSiteBeforeItServes) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"},
          {"--delay-ms", "-5"},
          {"--cert", "only.pem"},
          {"--cert", "/nonexistent/cert.pem", "--key", "/nonexistent/key.pem"}}) {
        EXPECT_THROW(DemoSite({.extraArgs = args}), std::runtime_error) << args.front();
    }
}
