// Rebooting a workstation slave: the request ends the session, and the slave, restarting on
// its own, is no longer this program's to unlock.
#include "tqmaster.h"
#include "tqmaster/core/console_wire.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"

namespace {

constexpr short kWorkstation = 2;

}  // namespace

extern "C" short tqRebootSlave(void) {
    tq::LibraryCall call;
    auto &slaves = tq::master().slaves;
    if (!slaves.connected || slaves.current < 0) return tq::fail_with(39, 1143);
    if (slaves.slave_type != kWorkstation) return tq::fail_with(440, 1144);
    if (tq::session::exchange(tq::console::wire::kReboot) != 0) return -1;
    if (static_cast<std::size_t>(slaves.current) < slaves.records.size())
        slaves.records[static_cast<std::size_t>(slaves.current)].locked_by_this_program = 0;
    tqShutDownConnection();
    return 0;
}
