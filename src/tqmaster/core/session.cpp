// The session with the current slave.
#include "tqmaster/core/session.h"

#include "tqmaster/core/master_state.h"

namespace tq::session {

void close_endpoint() {}

}  // namespace tq::session

extern "C" short tqShutDownConnection(void) {
    auto &slaves = tq::master().slaves;
    if (slaves.connected) {
        slaves.connected = false;
        slaves.current = -1;
    }
    return 0;
}
