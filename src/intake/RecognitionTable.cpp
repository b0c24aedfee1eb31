/*
 * Holds the fixed chain of forty link tests and judges a link against one of them.
 * RecognitionTests builds the table on its first call and hands out the same vector afterwards.
 * Judge first checks a test's domain condition, ignoring case, then its further pieces, each
 * compared with its own letter case. NotItsDomain leaves the link to other tests, while Accepted
 * or Invalid means the test claimed it.
 */
#include "intake/RecognitionTable.h"

#include "intake/KnownDomains.h"

#include <algorithm>

namespace vidmora {

namespace {

// Exact and AnyCase tag a piece with how Contains compares it; several rows mix both kinds.
LinkPiece Exact(std::string_view text) {
    return {std::string(text), LetterCase::Exact};
}

LinkPiece AnyCase(std::string_view text) {
    return {std::string(text), LetterCase::Any};
}

std::vector<RecognitionTest> BuildTests() {
    using namespace domains;
    // d copies each domain constant into a string the test owns.
    const auto d = [](std::string_view domain) { return std::string(domain); };
    // Each row gives its place in the chain, service name, service code, domains, excluded domains
    // and further pieces. Service codes are not unique and need not follow row order: rows 7 and 9
    // both carry 54.
    return {
        {1,
         "YouTube",
         1,
         {d(kYouTube), d(kYouTubeShortLink)},
         {d(kGoogleVideo)},
         {Exact("v="), Exact(kYouTubeShortLink)}},
        {2, "Google Video", 2, {d(kGoogleVideoStem)}, {}, {AnyCase("docid="), AnyCase("vid=")}},
        {3,
         "Break",
         3,
         {d(kBreak)},
         {},
         {AnyCase("index"), AnyCase("usercontent"), AnyCase("video"), AnyCase("html")}},
        {4, "Myspace", 5, {d(kMyspace)}, {}, {AnyCase("VideoID="), AnyCase("/video")}},
        {5, "Dailymotion", 7, {d(kDailymotion)}, {}, {AnyCase("video")}},
        {6, "TeacherTube", 19, {d(kTeacherTube)}, {}, {AnyCase("video"), AnyCase("video_id=")}},
        {7, "Tangle", 54, {d(kTangle)}, {}, {AnyCase("viewkey=")}},
        {8, "Facebook", 67, {d(kFacebook)}, {}, {AnyCase("/video")}},
        {9, "GodTube", 54, {d(kGodTube)}, {}, {AnyCase("video"), Exact("watch")}},
        // The name is part of the domain: every link of the domain passes.
        {10, "Vimeo", 48, {d(kVimeo)}, {}, {AnyCase("vimeo")}},
        {11, "Blip", 21, {d(kBlip)}, {}, {Exact(kBlip)}},
        {12, "Veoh", 22, {d(kVeoh)}, {}, {Exact("videos"), Exact("watch")}},
        {13, "Metacafe", 23, {d(kMetacafe)}, {}, {Exact("watch")}},
        {14, "Guba", 32, {d(kGuba)}, {}, {Exact("watch")}},
        {15, "Megavideo", 37, {d(kMegavideo)}, {}, {Exact("v="), Exact("d=")}},
        {16, "PornoTube", 8, {d(kPornoTube)}, {}, {Exact("m="), Exact("m/")}},
        {17, "RedTube", 9, {d(kRedTube)}, {}, {Exact(std::string(kRedTube) + "/")}},
        {18, "Megaporn", 16, {d(kMegaporn)}, {}, {Exact("v=")}},
        {19, "4tube", 72, {d(k4tube)}, {}, {Exact("/videos")}},
        {20, "Beeg", 71, {d(kBeeg)}, {}, {Exact("com/")}},
        {21, "EMPFlix", 70, {d(kEMPFlix)}, {}, {Exact("/videos")}},
        {22, "Vidmora", 38, {d(kVidmora)}, {}, {Exact("view_video")}},
        {23, "YouPorn", 17, {d(kYouPorn)}, {}, {Exact("watch")}},
        {24, "Yuvutu", 18, {d(kYuvutu)}, {}, {Exact("video_id"), Exact("video/")}},
        {25, "XVideos", 33, {d(kXVideos)}, {}, {Exact("video")}},
        {26,
         "xHamster",
         34,
         {d(kXHamster), d(kXHamsterSecond)},
         {},
         {Exact("movies"), Exact("videos")}},
        {27, "Vho", 35, {d(kVho)}, {}, {AnyCase("viewvideo"), AnyCase("videos")}},
        {28, "SpankingTube", 40, {d(kSpankingTube)}, {}, {AnyCase("video")}},
        {29, "Tube8", 41, {d(kTube8)}, {}, {Exact("tube8")}},
        {30, "GotPorn", 68, {d(kGotPorn)}, {}, {Exact("/video")}},
        // GotPorn's links are judged by the test before this one alone.
        {31,
         "XTube",
         50,
         {d(kXTube)},
         {d(kGotPorn)},
         {Exact("play"), Exact("v="), Exact("/video"), Exact("watch.php")}},
        {32, "Rude", 36, {d(kRude)}, {}, {Exact("v")}},
        {33, "Alphaporno", 81, {d(kAlphaporno)}, {}, {Exact("/videos")}},
        {34, "XNXX", 55, {"." + d(kXNXX)}, {}, {Exact("/video")}},
        {35, "SpankWire", 56, {d(kSpankWire)}, {}, {Exact("/video")}},
        {36, "KeezMovies", 57, {d(kKeezMovies)}, {}, {Exact("/video")}},
        {37, "TNAFlix", 64, {d(kTNAFlix)}, {}, {Exact("/video")}},
        {38, "Slutload", 65, {d(kSlutload)}, {}, {Exact("/watch"), Exact("/video")}},
        {39, "DrTuber", 66, {d(kDrTuber)}, {}, {Exact("/video")}},
        {40, "CBS", 53, {d(kCBS)}, {}, {Exact("video"), Exact("video.php")}},
    };
}

// One domain found anywhere in the link, in any letter case, is enough. An empty list never
// matches, so a test with no excluded domains excludes nothing.
bool ContainsAnyOf(std::string_view link, const std::vector<std::string>& domains) {
    return std::ranges::any_of(
        domains, [&](const std::string& domain) { return ContainsAnyCase(link, domain); });
}

} // namespace

// A function-local static is initialised once, even if threads call concurrently; every later call
// returns the same vector.
const std::vector<RecognitionTest>& RecognitionTests() {
    static const std::vector<RecognitionTest> tests = BuildTests();
    return tests;
}

TestVerdict Judge(const RecognitionTest& test, std::string_view link) {
    // An excluded domain overrides a listed one: row 1 returns NotItsDomain for a link that also
    // contains the Google video domain. Domains are matched as substrings anywhere, so a domain
    // inside the query string counts too.
    if (!ContainsAnyOf(link, test.domains) || ContainsAnyOf(link, test.excludedDomains)) {
        return TestVerdict::NotItsDomain;
    }
    // One matching piece anywhere in the link marks a video page; for example, row 13 accepts any
    // link of its domain that contains "watch".
    const bool videoPage = std::ranges::any_of(test.further, [&](const LinkPiece& piece) {
        return Contains(link, piece.text, piece.letterCase);
    });
    // Invalid: the domain matched but no further piece did.
    return videoPage ? TestVerdict::Accepted : TestVerdict::Invalid;
}

} // namespace vidmora
