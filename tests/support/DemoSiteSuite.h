#pragma once

#include "support/DemoSite.h"

#include <gtest/gtest.h>

#include <memory>

namespace vidmora::test {

// A fixture whose tests share one demo site: it starts before the suite's first test and
// stops after its last, on the thread that runs the tests. A suite that needs the site
// started with options hides SiteOptions() with its own (public, so that this fixture
// can call it):
//
//     class StallSuite : public DemoSiteSuite<StallSuite> {
//     public:
//         static DemoSite::Options SiteOptions() { return {.extraArgs = {"--stall-ms", "20000"}}; }
//     };
template <typename Suite> class DemoSiteSuite : public ::testing::Test {
public:
    static DemoSite::Options SiteOptions() { return {}; }

protected:
    static void SetUpTestSuite() { site = std::make_unique<DemoSite>(Suite::SiteOptions()); }
    static void TearDownTestSuite() { site.reset(); }

    // A site that failed to start fails each test with the reason gtest printed for the
    // suite, instead of crashing the program.
    void SetUp() override { ASSERT_NE(site, nullptr) << "the demo site did not start"; }

    // The suite's site, from SetUpTestSuite to TearDownTestSuite.
    static inline std::unique_ptr<DemoSite> site;
};

} // namespace vidmora::test
