#include "support/LocalHttpServer.h"

#include <chrono>
#include <stdexcept>

namespace vidmora::test {

LocalHttpServer::LocalHttpServer()
    : server_(std::make_unique<httplib::Server>()), scheme_("http") {}

LocalHttpServer::LocalHttpServer(const TestCa& ca)
    : server_(std::make_unique<httplib::SSLServer>(ca.certFile().c_str(), ca.keyFile().c_str())),
      scheme_("https") {}

LocalHttpServer::~LocalHttpServer() {
    // Only start() makes the thread, so a server that was never started has nothing to stop or
    // join.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void LocalHttpServer::start() {
    if (!server_->is_valid()) {
        throw std::runtime_error("test server: invalid certificate or key");
    }
    // A non-positive result means no port could be bound.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("test server: cannot bind 127.0.0.1");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() before the accept loop runs would be lost and the join would hang.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
        // Polls at most 500 times at 2 ms, about one second in all, and then returns whether or
        // not the loop is running.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string LocalHttpServer::url(const std::string& path, const std::string& host) const {
    return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
}

} // namespace vidmora::test
