// ExpectThrow stands in for the failure checks of many suites: a call that fails the wrong
// way must fail the test, and say how.
#include "support/ExpectThrow.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vidmora {
namespace {

using test::ExpectThrow;

TEST(ExpectThrow, PassesTheMatchingErrorOn) {
    const auto error = ExpectThrow<std::system_error>(
        [] { throw std::system_error(std::make_error_code(std::errc::io_error), "reading x"); },
        "reading");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), std::errc::io_error);
}

// Each call below fails the wrong way; the failure names what happened instead.
TEST(ExpectThrow, FailsOnAnythingElse) {
    EXPECT_NONFATAL_FAILURE(ExpectThrow<std::runtime_error>([] {}, "x"), "it returned normally");
    EXPECT_NONFATAL_FAILURE(
        ExpectThrow<std::runtime_error>([] { throw std::logic_error("oops"); }, "x"),
        "it threw std::logic_error: oops");
    EXPECT_NONFATAL_FAILURE(ExpectThrow<std::system_error>(
                                [] {
                                    throw std::filesystem::filesystem_error(
                                        "gone", std::make_error_code(std::errc::io_error));
                                },
                                "gone"),
                            "it threw the derived std::filesystem::");
    EXPECT_NONFATAL_FAILURE(
        ExpectThrow<std::runtime_error>([] { throw std::runtime_error("other"); }, "x"),
        "its message is: other");
    EXPECT_NONFATAL_FAILURE(
        ExpectThrow<std::runtime_error>([] { throw std::runtime_error(""); }, ""),
        "its message is empty");
    EXPECT_NONFATAL_FAILURE(ExpectThrow<std::runtime_error>([] { throw 5; }, "x"),
                            "not a std::exception");
}

} // namespace
} // namespace vidmora
