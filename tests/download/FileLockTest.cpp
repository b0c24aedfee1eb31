// The lock that keeps two runs off one part: one holder at a time, free again once the
// holder lets go, and no file left behind.
#include "download/FileLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <system_error>

namespace vidmora {
namespace {

TEST(FileLock, OneHolderAtATimeAndNothingLeftBehind) {
    test::TempDir dir;
    const auto path = dir / "Clip.vidmora.lock";
    std::optional<FileLock> first(std::in_place, path);
    try {
        FileLock second(path);
        ADD_FAILURE() << "a second holder took the lock";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again) << error.what();
    }
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    FileLock again(path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(FileLock, AFolderThatCannotHoldItSaysWhere) {
    test::TempDir dir;
    try {
        FileLock lock(dir / "missing" / "x.lock");
        ADD_FAILURE() << "locked in a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace vidmora
