/*
 * Checks that RenameNoReplace and RenameNoReplaceByLink behave alike. The value-parameterized
 * fixture runs every test once with each function, each run in a fresh temporary folder. A taken
 * target must give file_exists with both files unchanged. A free target must move the file. A
 * missing source must give no_such_file_or_directory and create nothing.
 */
#include "download/RenameNoReplace.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace vidmora {
namespace {

using test::ReadFile;

using Rename =
    std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)>;

// The rename of the platform and its fallback for file systems without one must agree.
class RenameNoReplaceTest : public ::testing::TestWithParam<Rename> {
protected:
    // A new folder for each test and each function, so files from one run never meet another.
    test::TempDir dir;
};

TEST_P(RenameNoReplaceTest, NeverReplacesAnExistingFile) {
    std::ofstream(dir / "new.flv") << "download";
    std::ofstream(dir / "taken.flv") << "the user's";
    // The function reports through its returned error_code rather than by throwing, so the test
    // compares the code directly.
    const std::error_code error = GetParam()(dir / "new.flv", dir / "taken.flv");
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadFile(dir / "taken.flv"), "the user's");
    EXPECT_EQ(ReadFile(dir / "new.flv"), "download");
}

TEST_P(RenameNoReplaceTest, MovesToAFreeName) {
    std::ofstream(dir / "new.flv") << "download";
    // A default error_code converts to false, so this passes only when the move succeeded.
    EXPECT_FALSE(GetParam()(dir / "new.flv", dir / "My video.flv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.flv"));
    EXPECT_EQ(ReadFile(dir / "My video.flv"), "download");
}

TEST_P(RenameNoReplaceTest, AMissingSourceIsAnError) {
    EXPECT_EQ(GetParam()(dir / "gone.flv", dir / "My video.flv"),
              std::errc::no_such_file_or_directory);
    // A failed move must not leave an empty or partial target behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "My video.flv"));
}

// Named, since a std::function parameter would otherwise name each test by its bytes.
INSTANTIATE_TEST_SUITE_P(BothWays, RenameNoReplaceTest,
                         ::testing::Values(Rename(RenameNoReplace), Rename(RenameNoReplaceByLink)),
                         [](const ::testing::TestParamInfo<Rename>& info) {
                             // Index 0 is the first value given to Values, RenameNoReplace.
                             return std::string(info.index == 0 ? "Native" : "ByLink");
                         });

} // namespace
} // namespace vidmora
