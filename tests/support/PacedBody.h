#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vidmora::test {

// A RawHttpServer handler's answer whose body arrives at a steady pace, as over a slow
// line: a 200 head announcing `announced` bytes, then 64 KiB every `pause` until `sent`
// bytes are out, the client hangs up or the server closes. The body bytes are all 'v'.
void SendPacedBody(int socket, const std::atomic<bool>& closing, std::int64_t announced,
                   std::int64_t sent, std::chrono::milliseconds pause);

} // namespace vidmora::test
