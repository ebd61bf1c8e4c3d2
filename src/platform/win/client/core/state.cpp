// The one process-wide state object of the client library and the per-thread state.
#include "platform/win/client/core/state.h"

#include "platform/win/client/core/link.h"

namespace w32::client {

Process& process() {
    // Never destroyed: threads and exit handlers may still use it while the process ends.
    static Process* p = new Process;
    return *p;
}

ThreadState& thread_state() {
    thread_local ThreadState state;
    return state;
}

}  // namespace w32::client
