/*
 * Blocks SIGINT and SIGTERM with pthread_sigmask, so threads started afterwards inherit the mask,
 * then takes them with sigwait on the waiting thread.
 */
#include "TerminationSignal.h"

#include <csignal>
#include <pthread.h>

namespace vidmora::demosite {

namespace {
sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
} // namespace

void blockTerminationSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForTerminationSignal() {
    sigset_t set = terminationSet();
    int signal = 0;
    // The signal number is not used: either signal ends the wait.
    sigwait(&set, &signal);
}

} // namespace vidmora::demosite
