// Every reader of outside text on input built to make it slow, at 1 MB and at 4 MB: the
// time per byte of the two sizes should stay within a factor of 2 (linear reading). Then
// how long a grab goes on after a stop while it reads a 16 MiB hostile page.
#include "download/hls/HlsError.h"
#include "download/hls/HlsPlaylist.h"
#include "grab/GrabDone.h"
#include "grab/GrabLimits.h"
#include "grab/HlsVariants.h"
#include "grab/MediaList.h"
#include "grab/PageReader.h"
#include "grab/TVidmoraGrabThread.h"
#include "grab/VideoPageReader.h"
#include "support/LocalHttpServer.h"
#include "text/FindText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace vidmora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMB = 1000 * 1000;

// Runs the work three times and keeps the shortest wall time; the 1e9 start only has to be beaten
// by the first run.
double BestSeconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Appends whole copies of piece until at least bytes are reached, so the result can be up to
// piece.size() - 1 bytes longer than asked. The reserve covers that overshoot, so the string never
// reallocates while it grows.
std::string Repeat(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

// One hostile case: input builds text of about the given size, read runs the reader under test on
// it, and name labels the printed row.
struct Reader {
    const char* name;
    std::function<std::string(std::size_t bytes)> input;
    std::function<void(const std::string& input)> read;
};

// Lets cases whose reader throws on hostile input be timed like the others; any std::exception is
// swallowed, and anything else still propagates.
template <typename Call> void Refused(Call call) {
    try {
        call();
    } catch (const std::exception&) {
        // A refusal is an answer too; its cost is what is measured.
    }
}

// Built once on the first call and kept for the process, so both sizes of every case go through
// the same lambdas.
const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"comment removal: a run of \"/*\"", [](std::size_t n) { return Repeat("/*", n); },
         [](const std::string& s) { RemoveComments(s); }},
        {"comment removal: closed comments on one line",
         [](std::size_t n) { return Repeat("/**/x", n); },
         [](const std::string& s) { RemoveComments(s); }},
        {"piece look-up: a run of one letter",
         [](std::size_t n) {
             // The marker sits in the middle of a run of one letter and its value runs to the end;
             // taking 20 off the second half keeps the total close to n.
             return Repeat("a", n / 2) + "var media_0=" + Repeat("a", n / 2 - 20) + ";";
         },
         [](const std::string& s) { MediaAddress(s, 0); }},
        {"piece look-up: 256 pieces that are not there",
         [](std::size_t n) {
             // An expression naming kMediaPieces pieces, none of them defined, followed by n bytes
             // of "piece=", so every look-up meets many near matches across the whole text.
             std::string page = "var media_0=";
             for (int i = 0; i < GrabLimits::kMediaPieces; ++i) {
                 page += "piece" + std::to_string(i) + "+";
             }
             return page + ";" + Repeat("piece=", n);
         },
         [](const std::string& s) { MediaAddress(s, 0); }},
        {"media expression: a run of \"/*\"",
         [](std::size_t n) { return "var media_0=" + Repeat("/*", n) + ";"; },
         [](const std::string& s) { MediaAddress(s, 0); }},
        {"quality list: markers without an end",
         [](std::size_t n) { return "\"mediaDefinitions\":[" + Repeat("\"quality\":\"", n) + "]"; },
         [](const std::string& s) { QualityList(s); }},
        {"title markers: a run of almost-markers",
         [](std::size_t n) { return "<title>" + Repeat("</titl", n); },
         [](const std::string& s) { TextBetween(s, "<title>", "</title>"); }},
        {"JSON list: many elements",
         [](std::size_t n) {
             // The trailing 1 follows the last comma so the list still closes.
             return "[" + Repeat(R"({"videoUrl":"x","quality":"480"},)", n) + "1]";
         },
         [](const std::string& s) { Refused([&] { ReadMediaList(s); }); }},
        {"JSON list: deep nesting",
         [](std::size_t n) { return Repeat("[", n / 2) + Repeat("]", n / 2); },
         [](const std::string& s) { Refused([&] { ReadMediaList(s); }); }},
        {"master playlist: almost-tags",
         [](std::size_t n) { return "#EXTM3U\n" + Repeat("#EXT-X-STREAM-IN\n", n); },
         [](const std::string& s) { StreamVariants(s, "https://h/"); }},
        {"master playlist: the variant cap",
         [](std::size_t n) { return "#EXTM3U\n" + Repeat("#EXT-X-STREAM-INF:B=1\nv\n", n); },
         [](const std::string& s) { Refused([&] { StreamVariants(s, "https://h/"); }); }},
        {"media playlist: dot segments",
         [](std::size_t n) {
             // Each segment line holds 1500 "a/../" steps and the base address is 3000 directories
             // deep, so resolving every segment address has much to undo.
             return "#EXTM3U\n" + Repeat("#EXTINF:1,\n" + Repeat("a/../", 1500) + "s.ts\n", n) +
                    "#EXT-X-ENDLIST\n";
         },
         [](const std::string& s) {
             Refused([&] { ParseHlsPlaylist(s, "https://h/" + Repeat("d/", 3000) + "p.m3u8"); });
         }},
        {"video page: open tags full of attributes",
         [](std::size_t n) { return Repeat("<video src=/v.mp4 a=b c ", n); },
         [](const std::string& s) { ReadVideoPage(s, "https://h/p"); }},
        {"video page: one huge quoted address",
         [](std::size_t n) { return "<meta property=og:video content=\"" + Repeat("&#3", n); },
         [](const std::string& s) { ReadVideoPage(s, "https://h/p"); }},
        {"video page: script ends almost written",
         [](std::size_t n) { return "<script>" + Repeat("</scrip", n); },
         [](const std::string& s) { ReadVideoPage(s, "https://h/p"); }},
        {"video page: JSON-LD blocks nested deep",
         [](std::size_t n) {
             // Each block holds 60 unclosed brackets, and the blocks repeat until the size is
             // reached.
             return Repeat("<script type=application/ld+json>" + Repeat("[", 60) + "</script>", n);
         },
         [](const std::string& s) { ReadVideoPage(s, "https://h/p"); }},
        {"search: a run of one letter", [](std::size_t n) { return Repeat("a", n); },
         [](const std::string& s) { FindText(s, Repeat("a", s.size() / 2) + "b"); }},
    };
    return readers;
}

void MeasureReaders() {
    // Each reader gets a 1 MB and a 4 MB input, and the time per byte divides by the real input
    // size rather than the nominal one. A linear reader gives a ratio near 1, and a quadratic one
    // a ratio near 4.
    std::printf("%-48s %12s %12s %7s\n", "reader", "ns/B @1MB", "ns/B @4MB", "ratio");
    for (const Reader& reader : Readers()) {
        double perByte[2] = {};
        for (int i = 0; i < 2; ++i) {
            // Round 0 builds the 1 MB input and round 1 the 4 MB input; each is built outside the
            // timed call.
            const std::string input = reader.input((i == 0 ? 1 : 4) * kMB);
            perByte[i] = BestSeconds([&] { reader.read(input); }) * 1e9 / double(input.size());
        }
        std::printf("%-48s %12.2f %12.2f %7.2f\n", reader.name, perByte[0], perByte[1],
                    perByte[1] / perByte[0]);
    }
}

class QuietReporter : public GrabReporter {
public:
    // Drops every error message, so the grab's failures on this page print nothing during the
    // timing.
    void showError(const std::string&, const std::string&) override {}
};

// A page just under the page cap whose 256 pieces are each looked up in all of it: the
// longest reading a page can cause. The grab is stopped once the page has arrived.
void MeasureStopWhileReading() {
    std::string page = "<title>slow</title>var media_0=";
    for (int i = 0; i < GrabLimits::kMediaPieces; ++i) {
        page += "piece" + std::to_string(i) + "+";
    }
    // Fills to 16 bytes short of kPageBytes. Repeat overshoots by at most five bytes, which stays
    // inside that margin, so the page remains under the cap.
    page += ";" + Repeat("piece=", GrabLimits::kPageBytes - page.size() - 16);
    test::LocalHttpServer server;
    // Set by the server's handler thread once the page is handed over; it is atomic because the
    // bench thread polls it.
    std::atomic<bool> sent{false};
    server.routes().Get("/vidmora.com/view_video.php",
                        [&](const httplib::Request&, httplib::Response& res) {
                            res.set_content(page, "text/html");
                            sent = true;
                        });
    server.start();

    QuietReporter reporter;
    TItem entry;
    entry.link = server.url("/vidmora.com/view_video.php?viewkey=slow");
    // Execute runs the grab on this thread to its end, giving the full reading time with no stop,
    // best of three.
    const auto unstopped = BestSeconds([&] {
        TVidmoraGrabThread grab(entry, HttpClientSettings{}, reporter);
        grab.Execute();
    });
    std::vector<double> latencies;
    // Five stopped grabs; only the slowest of them is reported.
    for (int i = 0; i < 5; ++i) {
        // Reset before each Start so the wait below sees this run's request, not the previous
        // run's.
        sent = false;
        TVidmoraGrabThread grab(entry, HttpClientSettings{}, reporter);
        grab.Start();
        while (!sent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Let the page arrive and the look-ups begin.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The clock starts just before Abort, so each figure is the time from the stop until the
        // grab reports itself finished, polled every 200 µs.
        const auto stopped = Clock::now();
        grab.Abort();
        while (!grab.Finished()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        latencies.push_back(std::chrono::duration<double>(Clock::now() - stopped).count());
    }
    // kPageBytes >> 20 prints the cap in whole MiB, rounded down.
    std::printf("\ngrab of a %zu MiB hostile page: %.2f s to read unstopped; after a stop it "
                "ended within %.1f ms (worst of %zu)\n",
                GrabLimits::kPageBytes >> 20, unstopped,
                *std::max_element(latencies.begin(), latencies.end()) * 1000, latencies.size());
}

} // namespace

int main() {
    MeasureReaders();
    MeasureStopWhileReading();
    return 0;
}
