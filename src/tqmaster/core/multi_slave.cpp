// Work on several slaves: running a function on each, and synchronised typing, where the
// lead slave and the others agree on a name before the key is typed on all of them.
#include <chrono>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/session_frame.h"
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/core/typing.h"

namespace tq::keys {
namespace {

constexpr std::uint8_t kSyncLead = net::frame::request::kSyncLead;
constexpr std::uint8_t kSyncOther = net::frame::request::kSyncOther;
constexpr std::size_t kSyncName = 2;
constexpr std::size_t kSyncNameField = 48;  // at most 47 characters
constexpr std::size_t kLeadIdentifier = 50;
constexpr std::uint8_t kRefused = 1;
constexpr std::uint8_t kBusy = 2;
constexpr std::chrono::milliseconds kBusyPause{10};

const auto &records() {
    return master().slaves.records;
}

bool in_use(std::size_t index) {
    return index < records().size() && records()[index].state != 1;
}

// Reads the slave indexes that follow in a variadic list, up to the -1 that ends it.
std::vector<short> index_list(va_list args) {
    std::vector<short> indexes;
    for (int index = va_arg(args, int); index != -1; index = va_arg(args, int))
        indexes.push_back(static_cast<short>(index));
    return indexes;
}

short restore_current(short previous) {
    return previous >= 0 ? tqSwitchSlave(previous) : 0;
}

short run_on(const std::vector<short> &indexes, TQSLAVEFUNC function) {
    short previous = master().slaves.current;
    for (short index : indexes) {
        if (tqSwitchSlave(index) != 0) return -1;
        if (function) function();
    }
    return restore_current(previous) == 0 ? 0 : -1;
}

// One synchronisation request with the name and the lead's identifier; its reply status.
short sync_request(std::uint8_t code, const char *name, const std::string &lead_identifier,
                   std::uint8_t &status) {
    auto packet = session::request_packet();
    put_text(packet, kSyncName, name ? name : "", kSyncNameField);
    put_text(packet, kLeadIdentifier, lead_identifier, kPacketSize - kLeadIdentifier);
    if (session::exchange(code) != 0) return -1;
    status = session::reply_packet()[1];
    return 0;
}

short fail_sync(const char *name) {
    return fail_with(298, 1016, {name ? name : ""});
}

// Steps 1 to 3 with the current slave as the lead and `others` following it.
short sync_type(const char *name, unsigned key, const std::vector<short> &others) {
    short lead = master().slaves.current;
    if (lead < 0 || !master().slaves.connected) return fail_with(39, 1143);
    std::string lead_identifier = records()[static_cast<std::size_t>(lead)].identifier;
    std::uint8_t status = kBusy;
    for (bool first = true; status == kBusy; first = false) {
        if (!first) std::this_thread::sleep_for(kBusyPause);
        if (sync_request(kSyncLead, name, lead_identifier, status) != 0) return -1;
    }
    if (status == kRefused) return fail_sync(name);

    for (short other : others) {
        if (tqSwitchSlave(other) != 0) return -1;
        if (sync_request(kSyncOther, name, lead_identifier, status) != 0) return -1;
        if (status == kRefused) return fail_sync(name);
        // The key waits on the slave for the lead; the switch away ends the connection.
        if (send_keys_without_reply(key) != 0) return -1;
    }
    if (tqSwitchSlave(lead) != 0) return -1;
    return tqTypeInt(key);
}

}  // namespace
}  // namespace tq::keys

namespace keys = tq::keys;

extern "C" {

short tqExecuteAllSlaves(TQSLAVEFUNC function) {
    tq::LibraryCall call;
    std::vector<short> indexes;
    for (std::size_t i = 0; i < keys::records().size(); ++i)
        if (keys::in_use(i)) indexes.push_back(static_cast<short>(i));
    return keys::run_on(indexes, function);
}

short tqExecuteSelectedSlaves(TQSLAVEFUNC function, ...) {
    tq::LibraryCall call;
    va_list args;
    va_start(args, function);
    std::vector<short> indexes = keys::index_list(args);
    va_end(args);
    return keys::run_on(indexes, function);
}

short tqSyncTypeInt(const char *name, unsigned int key) {
    tq::LibraryCall call;
    short lead = tq::master().slaves.current;
    std::vector<short> others;
    for (std::size_t i = 0; i < keys::records().size(); ++i)
        if (keys::in_use(i) && static_cast<short>(i) != lead)
            others.push_back(static_cast<short>(i));
    return keys::sync_type(name, key, others);
}

short tqSyncTypeIntSelectedSlaves(const char *name, unsigned int key, int lead, ...) {
    tq::LibraryCall call;
    if (lead == -1) return 0;
    va_list args;
    va_start(args, lead);
    std::vector<short> others = keys::index_list(args);
    va_end(args);
    short previous = tq::master().slaves.current;
    if (tqSwitchSlave(static_cast<short>(lead)) != 0) return -1;
    if (keys::sync_type(name, key, others) != 0) return -1;
    return keys::restore_current(previous) == 0 ? 0 : -1;
}

}  // extern "C"
