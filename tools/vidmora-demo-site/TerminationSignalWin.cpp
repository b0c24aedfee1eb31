/*
 * Registers a console control handler that sets a manual-reset event, on which the wait blocks
 * without a time-out.
 */
#include "TerminationSignal.h"

#include <windows.h>

namespace vidmora::demosite {

namespace {
HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(stopEvent);
    // Returning TRUE marks the event as handled, so the next handler is not called.
    return TRUE;
}
} // namespace

void blockTerminationSignals() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
void waitForTerminationSignal() {
    WaitForSingleObject(stopEvent, INFINITE);
}

} // namespace vidmora::demosite
