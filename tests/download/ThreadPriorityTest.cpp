#include "download/ThreadPriority.h"

#include "support/CurrentThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

namespace vidmora {
namespace {

TEST(ThreadPriority, LowersTheCallingThreadAlone) {
    const int normal = test::CurrentThreadPriority();
    if (normal < 0) {
        // Started under nice or the like: there may be no lower level left to go to.
        GTEST_SKIP() << "the tests already run below normal priority (" << normal << ")";
    }
    int before = 0;
    int after = 0;
    std::thread([&] {
        before = test::CurrentThreadPriority();
        LowerCurrentThreadPriority();
        after = test::CurrentThreadPriority();
    }).join();
    EXPECT_EQ(before, normal);
    EXPECT_LT(after, before);
    // Neither the thread that started it nor a thread started later is slowed down.
    EXPECT_EQ(test::CurrentThreadPriority(), normal);
    int later = 0;
    std::thread([&] { later = test::CurrentThreadPriority(); }).join();
    EXPECT_EQ(later, normal);
}

} // namespace
} // namespace vidmora
