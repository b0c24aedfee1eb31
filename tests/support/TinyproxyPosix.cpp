/*
 * Starts tinyproxy as a child process on a free loopback port with a configuration written next to
 * its log in `folder`, and stops it in the destructor. The constructor writes the file, spawns the
 * program with its output discarded, and waits for the port to accept connections. log() reads the
 * proxy's log so a test can check what it passed on.
 */
#include "support/Tinyproxy.h"

#include "support/Files.h"
#include "support/LoopbackPort.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vidmora::test {

Tinyproxy::Tinyproxy(const std::filesystem::path& folder, const std::string& basicAuth) {
    port_ = FreeLoopbackPort();
    log_ = folder / "tinyproxy.log";
    const auto config = folder / "tinyproxy.conf";
    std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\n"
                          << "Timeout 30\nMaxClients 8\nLogLevel Info\n"
                          << "LogFile \"" << log_.string() << "\"\n"
                          << "ViaProxyName \"" << kVia << "\"\n"
                          << (basicAuth.empty() ? "" : "BasicAuth " + basicAuth + "\n");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null, so the proxy's own output never mixes with the
    // test's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string configPath = config.string();
    // -d keeps tinyproxy in the foreground, so pid_ is the proxy itself and the destructor's kill
    // and waitpid reach it.
    char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("-d"), const_cast<char*>("-c"),
                    configPath.data(), nullptr};
    const int spawned = posix_spawn(&pid_, kProgram, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start tinyproxy");
    }
    // Waits at most 250 × 20 ms, about five seconds, and returns even if the port never answered.
    for (int i = 0; i < 250 && !AcceptsConnections(port_); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// SIGTERM asks the proxy to end; waitpid then waits for it and reaps the child.
Tinyproxy::~Tinyproxy() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

bool Tinyproxy::Installed() {
    return std::filesystem::exists(kProgram);
}

std::string Tinyproxy::log() const {
    return ReadFile(log_);
}

} // namespace vidmora::test
