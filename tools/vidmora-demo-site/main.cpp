// vidmora-demo-site: a local video site on 127.0.0.1 for the tests, the benchmarks and the
// demo. It prints one line per listener ("http http://127.0.0.1:PORT", then with a
// certificate "https https://127.0.0.1:PORT") and serves until SIGINT or SIGTERM.

#include "HlsRenditions.h"
#include "MediaLibrary.h"
#include "SiteOptions.h"
#include "SiteRoutes.h"
#include "SiteState.h"
#include "TerminationSignal.h"

#include <httplib.h>

#include <iostream>
#include <memory>
#include <thread>

using namespace vidmora::demosite;

namespace {

const char* const host = "127.0.0.1";

// Many tests and benchmarks hold connections open at once (a stall holds its thread).
void configure(httplib::Server& server) {
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Headers and body go out in separate writes; without this the client's delayed
    // acknowledgement holds every other small answer back by 40 ms.
    server.set_tcp_nodelay(true);
}

void announce(const char* scheme, int port) {
    std::cout << scheme << " " << scheme << "://" << host << ":" << port << std::endl;
}

int bind(httplib::Server& server, int port, const char* scheme) {
    int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error(std::string("cannot listen for ") + scheme + " on " + host + ":" +
                                 std::to_string(port));
    }
    return bound;
}

int serve(const SiteOptions& options) {
    blockTerminationSignals();
    MediaLibrary media(options.mediaDir, options.ffmpeg);
    HlsRenditions hls(media);
    SiteState state{options, media, hls};

    std::unique_ptr<httplib::SSLServer> https;
    std::unique_ptr<SiteRoutes> httpsRoutes;
    if (options.https()) {
        https =
            std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
        if (!https->is_valid()) {
            throw std::runtime_error("cannot use the certificate " + options.certFile.string() +
                                     " with the key " + options.keyFile.string());
        }
        configure(*https);
        httpsRoutes = std::make_unique<SiteRoutes>(state, "https");
        httpsRoutes->install(*https);
    }

    // Every check is done before the first line goes out: a reader of the listener lines
    // must never see a site that is about to fail.
    httplib::Server http;
    configure(http);
    SiteRoutes httpRoutes(state, "http");
    httpRoutes.install(http);
    const int httpPort = bind(http, options.port, "http");
    const int httpsPort = https ? bind(*https, options.httpsPort, "https") : 0;
    announce("http", httpPort);
    if (https) {
        announce("https", httpsPort);
    }

    std::thread httpThread([&] { http.listen_after_bind(); });
    std::thread httpsThread;
    if (https) {
        httpsThread = std::thread([&] { https->listen_after_bind(); });
    }
    waitForTerminationSignal();
    state.stopping = true;
    http.stop();
    if (https) {
        https->stop();
    }
    httpThread.join();
    if (httpsThread.joinable()) {
        httpsThread.join();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        SiteOptions options = parseSiteOptions(std::vector<std::string>(argv + 1, argv + argc));
        return serve(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "vidmora-demo-site: " << error.what() << "\n" << siteUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vidmora-demo-site: " << error.what() << "\n";
        return 1;
    }
}
