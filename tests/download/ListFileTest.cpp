// The kept download list read back: what was written comes back, and whatever a damaged or
// hostile file says, no entry can point the program outside its folder or at another file.
#include "download/ListFile.h"
#include "intake/PartName.h"
#include "intake/SafeFileName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidmora {
namespace {

// Every kept field is set to a value other than its default, so a round trip that loses or resets
// any one of them fails one of the comparisons below.
KeptEntry Entry() {
    KeptEntry kept;
    TItem& item = kept.item;
    item.title = "Lighthouse";
    item.link = "https://example.test/watch?v=1";
    item.url = "https://cdn.example.test/1.mp4";
    item.filename = "Lighthouse.mp4";
    item.saveto = "/home/user/Videos";
    item.size = 160 * 1024 * 1024;
    item.format = 3;
    item.status = kStatusDownloading;
    item.filenamet = "Lighthouse.mp4.part";
    item.partialTotal = item.size;
    item.partialValidator = "\"etag-1\"";
    // Two gaps, the second running to the file's end, sorted, apart and within partialTotal, so
    // the map reads back as it was written.
    item.partialMissing = {{100, 200}, {5000, item.size}};
    item.hlsHeld = {"digest", 3, 4096};
    kept.progress = "37%";
    return kept;
}

TEST(ListFile, WhatIsWrittenComesBackAndARunningEntryComesBackStopped) {
    KeptEntry done = Entry();
    done.item.title = "Done";
    done.item.status = kStatusDone;
    KeptEntry grabbing; // an entry being grabbed has no row and is not kept
    // Writing and reading happen in one step; the default entry in the middle is dropped, so
    // entries[1] is `done`, not `grabbing`.
    const ListRead read = ReadListText(WriteListText({Entry(), grabbing, done}));
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    ASSERT_EQ(read.entries.size(), 2u);
    const TItem& item = read.entries[0].item;
    const TItem want = Entry().item;
    EXPECT_EQ(item.link, want.link);
    EXPECT_EQ(item.url, want.url);
    EXPECT_EQ(item.filename, want.filename);
    EXPECT_EQ(item.saveto, want.saveto);
    EXPECT_EQ(item.size, want.size);
    EXPECT_EQ(item.format, want.format);
    // The entry was written as downloading and comes back ready, because no run exists when a list
    // is read; its part, map and progress stay, so Start can continue it.
    EXPECT_EQ(item.status, kStatusReady);
    EXPECT_EQ(item.filenamet, want.filenamet);
    EXPECT_EQ(item.partialTotal, want.partialTotal);
    EXPECT_EQ(item.partialValidator, want.partialValidator);
    EXPECT_EQ(item.partialMissing, want.partialMissing);
    EXPECT_EQ(item.hlsHeld, want.hlsHeld);
    EXPECT_EQ(read.entries[0].progress, "37%");
    // A finished entry has no part left to continue.
    EXPECT_EQ(read.entries[1].item.status, kStatusDone);
    EXPECT_TRUE(read.entries[1].item.filenamet.empty());
}

TEST(ListFile, AFileThatIsNoListSaysWhyAndGivesNothing) {
    // Each text fails to be a list at a different level, from no text at all to an `entries` that
    // is no array; a problem is set and no entry survives.
    for (const std::string text : {"", "{", "[1,2]", "{\"entries\": 5}", "\x00\xff garbage"}) {
        const ListRead read = ReadListText(text);
        EXPECT_FALSE(read.problem.empty()) << text;
        EXPECT_TRUE(read.entries.empty()) << text;
    }
    // A text longer than kMaxListFileBytes also yields a problem.
    EXPECT_FALSE(ReadListText(std::string(kMaxListFileBytes + 1, ' ')).problem.empty());
}

TEST(ListFile, HostileEntriesAreReadAsFarAsTheyMakeSense) {
    // Of the six objects, Escape (a name with parent steps) and Relative (a folder that is not
    // absolute) are dropped, as are the string and the number; an unknown version and unknown
    // fields do not fail the read.
    const std::string text = R"({"version": 99, "future": {"x": [1, 2]}, "entries": [
        {"title": "Escape", "filename": "../../.bashrc", "saveto": "/tmp"},
        {"title": "Relative", "filename": "a.mp4", "saveto": "videos"},
        {"title": "Part elsewhere", "filename": "a.mp4", "saveto": "/v", "filenamet": "../a.mp4.part",
         "partialTotal": 10},
        {"title": "Other file", "filename": "a.mp4", "saveto": "/v", "filenamet": "b.mp4.part"},
        {"title": "Wrong types", "filename": "c.mp4", "saveto": "/v", "size": "huge", "status": 77,
         "format": 99999999999999999999, "partialMissing": [[1, "x"]], "hlsHeld": 5,
         "progress": "\u001b[31m12%", "unknown": null},
        {"title": "Huge", "filename": "d.mp4", "saveto": "/v", "size": 18446744073709551615,
         "partialTotal": -7, "filenamet": "d.mp4.2.part"},
        "not an entry", 42
    ]})";
    const ListRead read = ReadListText(text);
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    // Four remain, in list order: Part elsewhere, Other file, Wrong types and Huge.
    ASSERT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.entries[0].item.title, "Part elsewhere");
    // A temporary name that is not a part name of the entry's filename is cleared, and the kept
    // total with it, so no kept state points at another file.
    EXPECT_TRUE(read.entries[0].item.filenamet.empty());
    EXPECT_EQ(read.entries[0].item.partialTotal, -1);
    EXPECT_TRUE(read.entries[1].item.filenamet.empty());
    const TItem& wrong = read.entries[2].item;
    // Each ill-typed or out-of-range field falls back to its default on its own while the rest of
    // the entry is kept: a string size is unknown, status 77 is ready, a format too large for its
    // type is 0, a range holding a string empties the map, and the escape code leaves the progress
    // text.
    EXPECT_EQ(wrong.size, kSizeUnknown);
    EXPECT_EQ(wrong.status, kStatusReady);
    EXPECT_EQ(wrong.format, 0);
    EXPECT_TRUE(wrong.partialMissing.empty());
    EXPECT_EQ(read.entries[2].progress.find('\x1b'), std::string::npos);
    const TItem& huge = read.entries[3].item;
    // A size too large to hold becomes unknown and a negative total -1, yet the numbered name
    // d.mp4.2.part still matches d.mp4 and is kept.
    EXPECT_EQ(huge.size, kSizeUnknown);
    EXPECT_EQ(huge.partialTotal, -1);
    EXPECT_EQ(huge.filenamet, "d.mp4.2.part");
}

TEST(PartName, NamesShowTheVideoAndOnlyTheyCountAsItsPart) {
    // Part 1 takes no number and later parts put theirs before .part, so Clip.mp4.1.part and a
    // number with a leading zero never count; neither does any name with a path piece or text
    // after .part.
    EXPECT_EQ(PartName("Clip.mp4", 1), "Clip.mp4.part");
    EXPECT_EQ(PartName("Clip.mp4", 3), "Clip.mp4.3.part");
    for (const std::string name : {"Clip.mp4.part", "Clip.mp4.2.part", "Clip.mp4.17.part"}) {
        EXPECT_TRUE(IsPartNameOf(name, "Clip.mp4")) << name;
    }
    for (const std::string name :
         {"Clip.mp4", "Clip.mp4.1.part", "Clip.mp4.02.part", "Clip.mp4.x.part", "Other.mp4.part",
          "../Clip.mp4.part", "Clip.mp4..part", "Clip.mp4.2.part/x", "Clip.mp4.part.flv"}) {
        EXPECT_FALSE(IsPartNameOf(name, "Clip.mp4")) << name;
    }
    // A plain file name is refused for a parent step, a slash or a newline.
    EXPECT_FALSE(IsPlainFileName(".."));
    EXPECT_FALSE(IsPlainFileName("a/b"));
    EXPECT_FALSE(IsPlainFileName("a\nb"));
    // A title's colon or backslash is part of a name on POSIX, a separator on Windows.
    const bool posix = ThisPlatformFileNameRules() == FileNameRules::Posix;
    EXPECT_EQ(IsPlainFileName("Part 1: Intro"), posix);
    EXPECT_EQ(IsPlainFileName("a\\b"), posix);
    // The part name of a title with a colon follows the same platform rule as the title itself.
    EXPECT_TRUE(IsPartNameOf("Part 1: Intro.part", "Part 1: Intro") == posix);
}

} // namespace
} // namespace vidmora
