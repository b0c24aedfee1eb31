#pragma once

#include <string>
#include <vector>

namespace vidmora::demosite {

// Runs a program from an argument vector (never through a shell), waits for it and
// returns its exit code; -1 when it could not be started or did not exit normally.
int runProgram(const std::vector<std::string>& argv);

// The system's half of runProgram: `args` is a non-empty argument vector ending in nullptr.
int runArgumentVector(const std::vector<const char*>& args);

} // namespace vidmora::demosite
