#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vidmora::test {

// A bare TCP server on a free port of 127.0.0.1 for answers no HTTP library would send
// (a body shorter than announced, a server that stalls). It serves one connection at a
// time: reads the request head, then hands the socket to the handler. `closing` turns true
// when the server goes away; a handler that waits must watch it.
class RawHttpServer {
public:
    using Handler = std::function<void(int socket, const std::atomic<bool>& closing)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path = "/") const;

    static void sendAll(int socket, const std::string& data);

    // Holds the connection open without sending, until the client hangs up, the server
    // closes, or ten seconds pass.
    static void stall(int socket, const std::atomic<bool>& closing);

private:
    void serve();
    static void readRequestHead(int socket);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    std::thread thread_;
};

} // namespace vidmora::test
