#pragma once

#include "support/TestCa.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace vidmora::test {

// A cpp-httplib server on a free port of 127.0.0.1, running on its own thread from start()
// until the object goes away. Routes are added to routes() before start().
class LocalHttpServer {
public:
    LocalHttpServer();
    explicit LocalHttpServer(const TestCa& ca);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& routes() { return *server_; }

    void start();

    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace vidmora::test
