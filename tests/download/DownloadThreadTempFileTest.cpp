// The temporary file of a download: created only under a name nobody else holds.
#include "download/TempFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vidmora {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DownloadThreadTempFile, NamesAreEightLowerCaseLettersAndFlv) {
    const std::string name = NewTempFileName();
    ASSERT_EQ(name.size(), 12u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(name[i] >= 'a' && name[i] <= 'z') << name;
    }
    EXPECT_EQ(name.substr(8), ".flv");
}

TEST(DownloadThreadTempFile, AnExistingFileIsNeverOpenedOrEmptied) {
    test::TempDir dir;
    WriteAll(dir / "taken.flv", "someone else's data");
    std::error_code error;
    EXPECT_EQ(OpenNewFile(dir / "taken.flv", error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadAll(dir / "taken.flv"), "someone else's data");
}

TEST(DownloadThreadTempFile, ATakenNameIsSkippedForTheNextOne) {
    test::TempDir dir;
    WriteAll(dir / "aaaaaaaa.flv", "keep");
    WriteAll(dir / "bbbbbbbb.flv", "keep too");
    std::vector<std::string> names = {"aaaaaaaa.flv", "bbbbbbbb.flv", "cccccccc.flv"};
    std::size_t next = 0;
    TempFile file(dir.path(), [&] { return names.at(next++); });
    EXPECT_EQ(file.name(), "cccccccc.flv");
    EXPECT_EQ(file.path(), dir / "cccccccc.flv");
    std::fputs("new", file.file());
    file.close();
    EXPECT_EQ(ReadAll(dir / "aaaaaaaa.flv"), "keep");
    EXPECT_EQ(ReadAll(dir / "bbbbbbbb.flv"), "keep too");
    EXPECT_EQ(ReadAll(dir / "cccccccc.flv"), "new");
}

TEST(DownloadThreadTempFile, GivesUpWithAMessageWhenEveryNameIsTaken) {
    test::TempDir dir;
    WriteAll(dir / "same.flv", "x");
    try {
        TempFile file(
            dir.path(), [] { return std::string("same.flv"); }, 5);
        FAIL() << "created " << file.path();
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("No free temporary file name"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ReadAll(dir / "same.flv"), "x");
}

TEST(DownloadThreadTempFile, AMissingFolderIsReportedWithItsPath) {
    test::TempDir dir;
    try {
        TempFile file(dir / "missing");
        FAIL() << "created " << file.path();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

TEST(DownloadThreadTempFile, ManyFilesAtOnceGetDistinctNames) {
    test::TempDir dir;
    std::set<std::string> names;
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
    std::fflush(file.file());
    EXPECT_EQ(ReadAll(file.path()), "first part");
    file.close();
}

TEST(DownloadThreadTempFile, RemoveClosesAndDeletes) {
    test::TempDir dir;
    TempFile file(dir.path());
    std::fputs("partial", file.file());
    file.remove();
    EXPECT_EQ(file.file(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file.path()));
}

} // namespace
} // namespace vidmora
