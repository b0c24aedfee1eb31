/*
 * Sends an HTTP 200 head announcing `announced` bytes, then writes filler in 64 KiB chunks with a
 * pause after each, until `sent` bytes are out, the peer fails a send or `closing` turns true.
 * When `sent` is below `announced`, the client sees a body cut short.
 */
#include "support/PacedBody.h"

#include "support/RawHttpServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <thread>

namespace vidmora::test {

void SendPacedBody(int socket, const std::atomic<bool>& closing, std::int64_t announced,
                   std::int64_t sent, std::chrono::milliseconds pause) {
    RawHttpServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\n"
                                   "Content-Length: " +
                                       std::to_string(announced) + "\r\n\r\n");
    const std::string chunk(64 * 1024, 'v');
    std::int64_t done = 0;
    while (!closing && done < sent) {
        // The last chunk is trimmed to what is left: with `sent` 100000, the sends are 65536 and
        // then 34464 bytes.
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(chunk.size(), sent - done));
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in
        // the test process.
        const ssize_t n = ::send(socket, chunk.data(), size, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the client left
        }
        done += n;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace vidmora::test
