/*
 * Lets the main thread block until the process is asked to stop: on Windows a console control
 * handler sets a manual-reset event; elsewhere SIGINT and SIGTERM are blocked and then taken with
 * sigwait.
 */
#include "TerminationSignal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace vidmora::demosite {

#ifdef _WIN32
namespace {
HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(stopEvent);
    return TRUE;
}
} // namespace

void blockTerminationSignals() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
void waitForTerminationSignal() {
    WaitForSingleObject(stopEvent, INFINITE);
}
#else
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
    // Writes to a closed connection then fail with an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set = terminationSet();
    // Threads inherit the mask, so this must run before other threads start, or a signal could go
    // to a thread that has not blocked it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForTerminationSignal() {
    sigset_t set = terminationSet();
    int signal = 0;
    sigwait(&set, &signal);
}
#endif

} // namespace vidmora::demosite
