#pragma once

namespace vidmora::demosite {

// The server's socket of one live connection, found by its two port numbers, so that a
// handler can do to the connection what the HTTP library offers no call for.
class ConnectionSocket {
public:
    ConnectionSocket(int localPort, int remotePort);

    bool found() const { return fd_ >= 0; }
    // True once the client has closed its end (or the socket is gone).
    bool peerHasLeft() const;
    // Drops the connection with a TCP reset. The descriptor stays open (and owned by
    // the library), so closing it later is harmless.
    void reset() const;
    // Ends the server's side of the connection in order (a FIN after the bytes sent), so that
    // a body without a length ends there; the library's later use of it fails harmlessly.
    void finish() const;

private:
    int fd_ = -1;
};

} // namespace vidmora::demosite
