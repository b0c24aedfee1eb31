#pragma once

#include "support/DemoSite.h"

#include <gtest/gtest.h>

#include <memory>

namespace vidmora::test {

// A fixture whose tests share one demo site: it starts before the suite's first test and
// stops after its last, on the thread that runs the tests (a site that cannot start fails
// the suite with the reason, and gtest skips its tests). A suite that needs the site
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

    // The suite's site, from SetUpTestSuite to TearDownTestSuite.
    static inline std::unique_ptr<DemoSite> site;
};

} // namespace vidmora::test
