/*
 * Finds the server's descriptor of a live TCP connection by scanning open descriptors for one
 * whose local and peer ports match. The scan happens once, in the constructor. Each later call
 * acts on the descriptor it found; with none found, they do nothing or report the peer as gone.
 */
#include "ConnectionSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vidmora::demosite {

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

} // namespace

ConnectionSocket::ConnectionSocket(int localPort, int remotePort) {
    rlimit limit{};
    // This is the scan ceiling: the soft descriptor limit when it is below 65536, otherwise 4096
    // (also when getrlimit fails).
    int highest = 4096;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536) {
        highest = static_cast<int>(limit.rlim_cur);
    }
    for (int fd = 0; fd < highest; ++fd) {
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // Closed descriptors, non-sockets and unconnected sockets fail one of these two calls and
        // are skipped.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            fd_ = fd;
            return;
        }
    }
}

bool ConnectionSocket::peerHasLeft() const {
    if (fd_ < 0) {
        return true;
    }
    pollfd item{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&item, 1, 0) <= 0) {
        return false;
    }
    if (item.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
        return true;
    }
    // The socket is readable without a hang-up flag. A zero-byte peek means the peer has closed;
    // pending data means it is still there.
    char byte = 0;
    return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void ConnectionSocket::reset() const {
    if (fd_ < 0) {
        return;
    }
    // Connecting a TCP socket to AF_UNSPEC disconnects it; from an established state the
    // kernel sends a reset instead of the orderly FIN a close would send.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    connect(fd_, &unspecified, sizeof unspecified);
}

void ConnectionSocket::finish() const {
    if (fd_ >= 0) {
        shutdown(fd_, SHUT_WR);
    }
}

} // namespace vidmora::demosite
