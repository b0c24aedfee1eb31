/*
 * Answers stream-file and pattern requests, mostly through httplib content providers. answerStream
 * chooses by fault between a plain error, a two-hop redirect, chunked transfer, a body cut short
 * after half or a quarter of its declared length (followed by nothing, a connection reset or a
 * stall), a redirect to a faulty file, the big pattern stream, or the whole body. The providers
 * hold references to the body and the state, so both must outlive the response.
 */
#include "StreamResponder.h"

#include "ConnectionSocket.h"

#include <chrono>
#include <thread>

namespace vidmora::demosite {

namespace {

std::string contentTypeOf(const Video& video) {
    return video.container == "flv" ? "video/x-flv" : "video/mp4";
}

// A provider that sends `body` only up to `stop`, then calls `afterwards` and fails, which
// makes the library close the connection with the declared length unfulfilled.
httplib::ContentProvider partialBody(const std::string& body, size_t stop,
                                     std::function<void()> afterwards) {
    // The library passes in how much it has sent. E.g. a 200000-byte body with stop 100000: offset
    // 0 writes 65536 and continues; offset 65536 writes 34464, reaches stop, runs afterwards and
    // fails.
    return [&body, stop, afterwards](size_t offset, size_t length, httplib::DataSink& sink) {
        if (offset < stop) {
            const size_t count = std::min({length, stop - offset, size_t{64 * 1024}});
            sink.write(body.data() + offset, count);
            if (offset + count < stop) {
                return true;
            }
        }
        afterwards();
        return false;
    };
}

void redirect(const std::string& root, const httplib::Request& request, httplib::Response& response,
              int hop) {
    // The first hop names the whole address, the second only the path.
    const std::string next = request.path + "?hop=" + std::to_string(hop + 1);
    response.set_redirect(hop == 0 ? root + next : next, 302);
}

} // namespace

void answerStream(const Video& video, StreamFault fault, const std::string& body,
                  const std::string& root, const httplib::Request& request,
                  httplib::Response& response, SiteState& state) {
    const std::string type = contentTypeOf(video);
    switch (fault) {
    case StreamFault::NotFound:
        response.status = 404;
        response.set_content("no such file\n", "text/plain");
        return;
    case StreamFault::ServerError:
        response.status = 500;
        response.set_content("the server failed\n", "text/plain");
        return;
    case StreamFault::Redirect: {
        // A missing or non-numeric hop counts as 0; at hop 2 the switch falls to the normal body
        // below.
        const int hop =
            request.has_param("hop") ? std::atoi(request.get_param_value("hop").c_str()) : 0;
        if (hop < 2) {
            redirect(root, request, response, hop);
            return;
        }
        break;
    }
    case StreamFault::Chunked:
        response.set_chunked_content_provider(
            type, [&body](size_t offset, httplib::DataSink& sink) {
                if (offset < body.size()) {
                    sink.write(body.data() + offset, std::min(body.size() - offset, size_t{16384}));
                } else {
                    sink.done();
                }
                return true;
            });
        return;
    case StreamFault::Truncated:
        // Half the body is sent, then the provider fails with nothing more.
        response.set_content_provider(body.size(), type, partialBody(body, body.size() / 2, [] {}));
        return;
    case StreamFault::Reset: {
        // The socket is identified by this connection's local and remote ports and copied into the
        // callback, which resets it after half the body.
        ConnectionSocket socket(request.local_port, request.remote_port);
        response.set_content_provider(
            body.size(), type, partialBody(body, body.size() / 2, [socket] {
                // Let the bytes already written leave first.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                socket.reset();
            }));
        return;
    }
    case StreamFault::Stall: {
        ConnectionSocket socket(request.local_port, request.remote_port);
        const int stallMs = state.options.stallMs;
        response.set_content_provider(
            body.size(), type, partialBody(body, body.size() / 4, [socket, stallMs, &state] {
                const auto end =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs);
                while (!state.stopping && !socket.peerHasLeft() &&
                       std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }));
        return;
    }
    case StreamFault::Network:
        // The query string is the video's networkFaults text, read by the /fault route.
        response.set_redirect(root + "/fault/" + video.key + "?" + video.networkFaults, 302);
        return;
    case StreamFault::Big:
        // The pattern stream of --big-bytes, whatever the clip is.
        answerPattern(state.options.bigBytes, response, state);
        return;
    case StreamFault::None:
        break;
    }
    response.set_content_provider(
        body.size(), type, [&body](size_t offset, size_t length, httplib::DataSink& sink) {
            sink.write(body.data() + offset, std::min(length, size_t{256 * 1024}));
            return true;
        });
}

// The provider keeps a reference to the state's pattern, which serves any offset from its one
// block.
void answerPattern(std::uint64_t length, httplib::Response& response, const SiteState& state) {
    const PatternStream& pattern = state.pattern;
    response.set_content_provider(
        static_cast<size_t>(length), "application/octet-stream",
        [&pattern](size_t offset, size_t wanted, httplib::DataSink& sink) {
            auto piece = pattern.piece(offset, wanted);
            sink.write(piece.data(), piece.size());
            return true;
        });
}

} // namespace vidmora::demosite
