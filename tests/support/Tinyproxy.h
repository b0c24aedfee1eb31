#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace vidmora::test {

// A real tinyproxy in the foreground on a free port of 127.0.0.1, with a generated
// configuration and its own log file, for the life of the object. It names itself
// kVia in the Via header of the requests it passes on.
class Tinyproxy {
public:
    static constexpr const char* kProgram = "/usr/bin/tinyproxy";
    static constexpr const char* kVia = "vidmora-test-proxy";

    // `basicAuth`: "USER PASSWORD" that the proxy asks for; empty: none.
    Tinyproxy(const std::filesystem::path& folder, const std::string& basicAuth);
    ~Tinyproxy();
    Tinyproxy(const Tinyproxy&) = delete;
    Tinyproxy& operator=(const Tinyproxy&) = delete;

    static bool Installed();
    std::string port() const { return std::to_string(port_); }
    std::string log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path log_;
};

} // namespace vidmora::test
