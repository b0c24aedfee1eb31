/*
 * Records SIGINT and SIGTERM in a flag that the rest of the program polls.
 */
#include "StopSignal.h"

#include <csignal>

namespace vidmora::get {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) {
    // The handler only writes a sig_atomic_t, nothing more.
    stopRequested = 1;
}

} // namespace

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopSignalled() {
    return stopRequested != 0;
}

} // namespace vidmora::get
