// Connecting to slaves, locking and unlocking. The session transport is not part of this
// build yet: a connect fails as a refused connection, and the directory of advertised
// slaves is empty, so locking finds nothing. Start-up and shutdown already go through here.
#include <chrono>
#include <thread>

#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq {
namespace {

// The status a refused connection reports (its low 16 bits avoid the library's error numbers).
constexpr int kConnectionRefused = 111;

short lock_slaves(const char *, short count, short force) {
    // No advertised slave can be found without the directory client.
    if (force) return 0;
    return fail_with(441, 1145, {static_cast<int>(count), ""});
}

}  // namespace
}  // namespace tq

using tq::master;

extern "C" {

short tqSwitchSlave(short index) {
    auto &slaves = master().slaves;
    if (index < 0 || static_cast<std::size_t>(index) >= slaves.records.size() ||
        slaves.records[static_cast<std::size_t>(index)].state == 1)
        return tq::fail_with(225, 1008, {static_cast<int>(index)});
    slaves.current = -1;
    tq::log_error_message(false, 102, {tq::kConnectionRefused, tq::kConnectionRefused});
    return MyMasterQuit(tq::kConnectionRefused);
}

short tqTimeOutLockSlaves(const char *name_pattern, short count, short seconds) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        short mode = tqGetErrorMode();
        tqSetErrorMode(3);
        short locked = tq::lock_slaves(name_pattern, count, 0);
        tqSetErrorMode(mode);
        if (locked != -1) return locked;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds))
            return tq::fail_with(441, 1145, {static_cast<int>(count), ""});
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
}

short tqUnlockSlaves(void) {
    // No slave can have been locked without the transport; all that is left is the directory.
    return DeRegisterAllSlaves();
}

}  // extern "C"
