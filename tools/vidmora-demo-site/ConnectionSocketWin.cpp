#include "ConnectionSocket.h"

namespace vidmora::demosite {

// Not available on Windows: the faults that need it degrade to a plain close.
ConnectionSocket::ConnectionSocket(int, int) {}
bool ConnectionSocket::peerHasLeft() const {
    return false;
}
void ConnectionSocket::reset() const {}

void ConnectionSocket::finish() const {}

} // namespace vidmora::demosite
