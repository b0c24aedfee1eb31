// The temporary file of a download: created only under a name nobody else holds.
#include "download/TempFile.h"

#include "support/ExpectThrow.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vidmora {
namespace {

using test::ExpectThrow;
using test::ReadFile;
using test::WriteFile;

// A name is twelve characters: eight letters from 'a' to 'z' followed by ".flv" (8 + 4).
TEST(DownloadThreadTempFile, NamesAreEightLowerCaseLettersAndFlv) {
    const std::string name = NewTempFileName();
    ASSERT_EQ(name.size(), 12u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(name[i] >= 'a' && name[i] <= 'z') << name;
    }
    EXPECT_EQ(name.substr(8), ".flv");
}

// OpenNewFile returns null with file_exists for a name that is already present. It neither opens
// nor truncates that file, so creation is exclusive.
TEST(DownloadThreadTempFile, AnExistingFileIsNeverOpenedOrEmptied) {
    test::TempDir dir;
    WriteFile(dir / "taken.flv", "someone else's data");
    std::error_code error;
    EXPECT_EQ(OpenNewFile(dir / "taken.flv", error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadFile(dir / "taken.flv"), "someone else's data");
}

TEST(DownloadThreadTempFile, ATakenNameIsSkippedForTheNextOne) {
    test::TempDir dir;
    WriteFile(dir / "aaaaaaaa.flv", "keep");
    WriteFile(dir / "bbbbbbbb.flv", "keep too");
    std::vector<std::string> names = {"aaaaaaaa.flv", "bbbbbbbb.flv", "cccccccc.flv"};
    std::size_t next = 0;
    // TempFile asks the generator for one name after another. The first two names already exist,
    // so the third is taken. names.at would throw if a fourth name were requested.
    TempFile file(dir.path(), [&] { return names.at(next++); });
    EXPECT_EQ(file.name(), "cccccccc.flv");
    EXPECT_EQ(file.path(), dir / "cccccccc.flv");
    std::fputs("new", file.file());
    file.close();
    EXPECT_EQ(ReadFile(dir / "aaaaaaaa.flv"), "keep");
    EXPECT_EQ(ReadFile(dir / "bbbbbbbb.flv"), "keep too");
    EXPECT_EQ(ReadFile(dir / "cccccccc.flv"), "new");
}

TEST(DownloadThreadTempFile, GivesUpWithAMessageWhenEveryNameIsTaken) {
    test::TempDir dir;
    WriteFile(dir / "same.flv", "x");
    ExpectThrow<std::system_error>(
        [&] {
            // The generator returns only a taken name, and the third argument caps the attempts at
            // 5. After that the constructor throws a system_error naming the lack of a free name,
            // and the existing file is untouched.
            TempFile file(
                dir.path(), [] { return std::string("same.flv"); }, 5);
        },
        "No free temporary file name");
    EXPECT_EQ(ReadFile(dir / "same.flv"), "x");
}

TEST(DownloadThreadTempFile, AMissingFolderIsReportedWithItsPath) {
    test::TempDir dir;
    const auto error =
        ExpectThrow<std::system_error>([&] { TempFile file(dir / "missing"); }, "missing");
    EXPECT_TRUE(error && error->code() == std::errc::no_such_file_or_directory)
        << (error ? error->code().message() : "");
}

TEST(DownloadThreadTempFile, ManyFilesAtOnceGetDistinctNames) {
    test::TempDir dir;
    std::set<std::string> names;
    // Each TempFile stays alive in the vector, so its file exists while the next one is created.
    // The set reaches 50 only if no name repeats.
    std::vector<std::unique_ptr<TempFile>> files;
    for (int i = 0; i < 50; ++i) {
        files.push_back(std::make_unique<TempFile>(dir.path()));
        names.insert(files.back()->name());
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(DownloadThreadTempFile, OthersCanReadTheFileWhileItIsWritten) {
    test::TempDir dir;
    TempFile file(dir.path());
    std::fputs("first part", file.file());
    // fflush moves the buffered text to the file, so a separate reader sees it before close.
    std::fflush(file.file());
    EXPECT_EQ(ReadFile(file.path()), "first part");
    file.close();
}

TEST(DownloadThreadTempFile, RemoveClosesAndDeletes) {
    test::TempDir dir;
    TempFile file(dir.path());
    std::fputs("partial", file.file());
    // remove closes the handle, leaving file() null, and deletes the file. path() still returns
    // the former path.
    file.remove();
    EXPECT_EQ(file.file(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file.path()));
}

} // namespace
} // namespace vidmora
