#pragma once

#include "support/TestCa.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace vidmora::test {

// A cpp-httplib server on a free port of 127.0.0.1, running on its own thread from start()
// until the object goes away. Routes are added to routes() before start().
class LocalHttpServer {
public:
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}
    explicit LocalHttpServer(const TestCa& ca)
        : server_(
              std::make_unique<httplib::SSLServer>(ca.certFile().c_str(), ca.keyFile().c_str())),
          scheme_("https") {}
    ~LocalHttpServer() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& routes() { return *server_; }

    void start() {
        if (!server_->is_valid()) {
            throw std::runtime_error("test server: invalid certificate or key");
        }
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("test server: cannot bind 127.0.0.1");
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() before the accept loop runs would be lost and the join would hang.
        for (int i = 0; i < 500 && !server_->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

// A bare TCP server on a free port of 127.0.0.1 for answers no HTTP library would send
// (a body shorter than announced, a server that stalls). It serves one connection at a
// time: reads the request head, then hands the socket to the handler. `closing` turns true
// when the server goes away; a handler that waits must watch it.
class RawHttpServer {
public:
    using Handler = std::function<void(int socket, const std::atomic<bool>& closing)>;

    explicit RawHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("raw test server: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawHttpServer() {
        closing_ = true;
        thread_.join();
        ::close(listener_);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    static void sendAll(int socket, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    // Holds the connection open without sending, until the client hangs up, the server
    // closes, or ten seconds pass.
    static void stall(int socket, const std::atomic<bool>& closing) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!closing && std::chrono::steady_clock::now() < deadline) {
            pollfd peer{socket, POLLIN, 0};
            if (::poll(&peer, 1, 20) > 0) {
                char scratch[256];
                if (::recv(socket, scratch, sizeof scratch, 0) <= 0) {
                    return;
                }
            }
        }
    }

private:
    void serve() {
        while (!closing_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const int socket = ::accept(listener_, nullptr, nullptr);
            if (socket < 0) {
                continue;
            }
            readRequestHead(socket);
            handler_(socket, closing_);
            ::close(socket);
        }
    }

    static void readRequestHead(int socket) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd peer{socket, POLLIN, 0};
            if (::poll(&peer, 1, 5000) <= 0) {
                return;
            }
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            head.append(buffer, static_cast<std::size_t>(n));
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    std::thread thread_;
};

} // namespace vidmora::test
