/*
 * Copies the strings' pointers into a nullptr-terminated vector for runArgumentVector; an empty
 * argv returns -1 and starts nothing.
 */
#include "ProgramRunner.h"

namespace vidmora::demosite {

int runProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<const char*> args;
    for (const auto& arg : argv) {
        args.push_back(arg.c_str());
    }
    args.push_back(nullptr);
    return runArgumentVector(args);
}

} // namespace vidmora::demosite
