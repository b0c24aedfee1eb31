#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmora::test {

// Runs tools/vidmora-demo-site on free ports of 127.0.0.1 for the life of the object.
// Make and destroy it on one thread: the site is told to end when that thread ends.
class DemoSite {
public:
    struct Options {
        bool https = false;                   // also serve HTTPS (a TestCa is made for it)
        int delayMs = 0;                      // fixed delay added to every request
        std::vector<std::string> extraArgs{}; // further command-line options
        // Added to the site's nice value: a benchmark's site stands for remote servers, whose
        // work must not take the processor from what is measured.
        int niceness = 0;
    };
    DemoSite();
    explicit DemoSite(const Options& options);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // "http://127.0.0.1:PORT" and, with https, "https://127.0.0.1:PORT" (no trailing slash).
    std::string httpBase() const;
    std::string httpsBase() const;
    // The CA file that verifies the HTTPS side (empty without https).
    std::filesystem::path caFile() const;
    // The page address of a video of the catalogue, over HTTP or HTTPS.
    std::string pageUrl(const std::string& key, bool https = false) const;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace vidmora::test
