#pragma once

namespace vidmora::test {

// The scheduling priority of the calling thread as the system keeps it, turned so that a
// larger value means a thread that the scheduler favours more.
int CurrentThreadPriority();

} // namespace vidmora::test
