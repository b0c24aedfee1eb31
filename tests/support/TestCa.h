#pragma once

#include <filesystem>

namespace vidmora::test {

// A throw-away certificate authority made at test time with OpenSSL, and a server
// certificate it signed for 127.0.0.1 and localhost, written as PEM files into `folder`.
class TestCa {
public:
    explicit TestCa(const std::filesystem::path& folder);

    std::filesystem::path caFile() const { return folder_ / "ca.pem"; }
    std::filesystem::path certFile() const { return folder_ / "server.pem"; }
    std::filesystem::path keyFile() const { return folder_ / "server.key"; }
    // A second, unrelated authority: a client trusting only it must refuse the server.
    std::filesystem::path otherCaFile() const { return folder_ / "other-ca.pem"; }

private:
    std::filesystem::path folder_;
};

} // namespace vidmora::test
