#pragma once

namespace vidmora::test {

// A port of 127.0.0.1 that nobody listened on a moment ago: for a program the test starts
// with a port of its choosing, or for a connection that must be refused.
int FreeLoopbackPort();

// Whether something accepts TCP connections on `port` of 127.0.0.1 now.
bool AcceptsConnections(int port);

} // namespace vidmora::test
