#include "ConnectionSocket.h"

namespace vidmora::demosite {

// Not available on Windows: the faults that need it degrade to a plain close.
ConnectionSocket::ConnectionSocket(int, int) {}
bool ConnectionSocket::peerHasLeft() const {
    return false;
}
void ConnectionSocket::reset() const {}

} // namespace vidmora::demosite
