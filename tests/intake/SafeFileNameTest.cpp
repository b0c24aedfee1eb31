#include "intake/SafeFileName.h"
#include "intake/MakeEntryReady.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace vidmora;

TEST(SafeFileName, PosixAndWindowsRules) {
    struct Case {
        std::string title;
        std::string posix;
        std::string windows;
    };
    const Case cases[] = {
        {"Sunset Drive", "Sunset Drive", "Sunset Drive"},
        {"", "video", "video"},
        {"a<b>c", "a<b>c", "abc"},
        {std::string("tab\there", 8), "tab\there", "tabhere"},
        {"Trailing dots...  ", "Trailing dots...  ", "Trailing dots"},
        {"...", "video", "video"}, // never a hidden file
        {"....x", "x", "x"},
        {".hidden.part", "hidden.part", "hidden.part"},
        {".", "video", "video"},
        {"CON", "CON", "_CON"},
        {"con.part", "con.part", "_con.part"},
        {"Lpt9", "Lpt9", "_Lpt9"},
        {"COM0", "COM0", "COM0"},
        {"CONSOLE", "CONSOLE", "CONSOLE"},
        {"NUL ", "NUL ", "_NUL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileName(c.title, FileNameRules::Posix), c.posix) << c.title;
        EXPECT_EQ(SafeFileName(c.title, FileNameRules::Windows), c.windows) << c.title;
    }
}

// The default rules are those of the system the program runs on: each name they make can
// be created there as a file that then lists under exactly that name (not a device, not
// a second stream of another file, not a name the system trims).
TEST(SafeFileName, DefaultNamesCanBeCreatedOnThisSystem) {
    test::TempDir dir;
    std::set<std::string> written;
    for (const std::string title : {"a<b>c:d\"e|f?g*h", "CON", "con.part", "Lpt9",
                                    "Trailing dots...  ", "tab\there", "..."}) {
        const std::string name = SafeFileName(title) + ".flv";
        std::ofstream(dir / name) << title;
        written.insert(name);
    }
    std::set<std::string> listed;
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
        listed.insert(file.path().filename().string());
    }
    EXPECT_EQ(listed, written);
}

TEST(SafeFileName, LongTitlesAreCutAtACharacterBoundary) {
    const std::size_t limit = 255 - kFileNameSuffixRoom;
    EXPECT_EQ(SafeFileName(std::string(400, 'a')).size(), limit);
    // "é" is two bytes: an odd limit must not split one.
    std::string accents;
    for (int i = 0; i < 200; ++i) {
        accents += "\xC3\xA9";
    }
    const std::string cut = SafeFileName(accents);
    EXPECT_LE(cut.size(), limit);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_EQ(cut, accents.substr(0, cut.size()));
    // Four-byte characters as well, with the longest suffix still fitting 255 bytes.
    std::string emoji;
    for (int i = 0; i < 100; ++i) {
        emoji += "\xF0\x9F\x8E\xAC";
    }
    const std::string cutEmoji = SafeFileName(emoji);
    EXPECT_EQ(cutEmoji.size() % 4, 0u);
    EXPECT_LE((cutEmoji + "_Abc.mpeg").size(), 255u);
    // A reserved device name at the limit keeps the limit with its "_" prefix.
    const std::string reserved =
        SafeFileName("CON." + std::string(400, 'x'), FileNameRules::Windows);
    EXPECT_EQ(reserved.size(), limit);
    EXPECT_EQ(reserved.substr(0, 5), "_CON.");
}

TEST(MakeEntryReady, CleansTheTitleAndNamesTheFile) {
    TItem entry;
    entry.title = " \"Night\" - Train?: YouTube ";
    MakeEntryReady(entry, 3, "/tmp/videos");
    EXPECT_EQ(entry.title, "Night  Train");
    EXPECT_EQ(entry.filename, "Night  Train");
    EXPECT_EQ(entry.format, 3);
    EXPECT_EQ(entry.saveto, "/tmp/videos");
    EXPECT_EQ(entry.status, kStatusReady);

    // A title made only of removed characters keeps its row but gets a usable file name.
    TItem removed;
    removed.title = "--??youtube";
    MakeEntryReady(removed, 0, "/tmp");
    EXPECT_EQ(removed.title, "");
    EXPECT_EQ(removed.filename, "video");
}

TEST(MakeEntryReady, HighQualityOnlyWhenThePageOfferedIt) {
    TItem entry;
    entry.url = "https://m/480.mp4";
    entry.size = 100;
    EXPECT_FALSE(UseHighQuality(entry));
    EXPECT_EQ(entry.url, "https://m/480.mp4");
    EXPECT_EQ(entry.size, 100);
    entry.url_hq = "https://m/720.m3u8";
    entry.size_hq = kSizePlaylist;
    EXPECT_TRUE(UseHighQuality(entry));
    EXPECT_EQ(entry.url, "https://m/720.m3u8");
    EXPECT_EQ(entry.size, kSizePlaylist);
}
