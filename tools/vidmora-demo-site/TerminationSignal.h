#pragma once

namespace vidmora::demosite {

// SIGINT and SIGTERM end the site cleanly: they are blocked in every thread (call this
// before starting any) and taken by waitForTerminationSignal. SIGPIPE is ignored, since
// clients that hang up are part of the site's test cases.
void blockTerminationSignals();
void waitForTerminationSignal();

} // namespace vidmora::demosite
