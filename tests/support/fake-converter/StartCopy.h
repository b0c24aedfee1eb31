#pragma once

#include <string>

namespace vidmora::test {

// Starts `program` again with the one argument `step`, sharing this process's standard
// error, and returns without waiting for it. Exits the process with code 3 when the
// copy cannot be started, since a test that relies on it would then prove nothing.
void StartCopy(const char* program, const std::string& step);

} // namespace vidmora::test
