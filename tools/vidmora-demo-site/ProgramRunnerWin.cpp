/*
 * _spawnv with _P_WAIT blocks until the program ends and returns its exit code, or -1 when it
 * cannot start.
 */
#include "ProgramRunner.h"

#include <process.h>

namespace vidmora::demosite {

int runArgumentVector(const std::vector<const char*>& args) {
    return static_cast<int>(_spawnv(_P_WAIT, args[0], args.data()));
}

} // namespace vidmora::demosite
