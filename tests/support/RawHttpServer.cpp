/*
 * Runs a loopback TCP listener on its own thread and passes each accepted connection, after its
 * request head is read, to the handler, one at a time. The constructor binds port 0 so the system
 * picks a free port, reads that port back for url(), and starts the thread only once listener and
 * port are set. The destructor sets closing_, which both the accept loop and any handler watching
 * it see within about 20 ms, joins the thread and only then closes the listener the thread was
 * polling. sendAll and stall are helpers for handlers.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vidmora::test {

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address keeps port 0, so bind takes a free port, and getsockname fills the chosen one
    // back into `address`.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener_ >= 0) {
            ::close(listener_);
        }
        throw std::runtime_error("raw test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

// closing_ must be set before the join: the serve loop, and the handler it is running, only end
// once they see it.
RawHttpServer::~RawHttpServer() {
    closing_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Loops because send may take only part of the data; stops silently on the first error or
// zero-byte send.
void RawHttpServer::sendAll(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Data the client sends is read and discarded, so a full receive buffer never blocks it; a recv of
// zero or less means the client closed or failed.
void RawHttpServer::stall(int socket, const std::atomic<bool>& closing) {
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

void RawHttpServer::serve() {
    while (!closing_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 20 ms timeout lets the loop check closing_ regularly even when no client connects.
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

// The head is read only to get it off the socket and is then dropped; reading stops at the blank
// line, after 64 KiB, or when no byte comes for five seconds.
void RawHttpServer::readRequestHead(int socket) {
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

} // namespace vidmora::test
