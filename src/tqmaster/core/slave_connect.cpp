// Connecting to slaves and the requests that manage them: switching the current slave,
// locking (stop advertising) and unlocking, attaching by name, turning advertising on and
// off, and renaming. Advertised slaves are found through the directory client.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/directory/directory_client.h"
#include "platform/directory/zvcal.h"
#include "platform/net/session_frame.h"
#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/core/slave_directory.h"
#include "text/dbcs.h"

namespace tq {
namespace {

namespace zv = tq::directory;

constexpr int kLockedDuringLock = 2;
constexpr std::uint8_t kLockRequest = net::frame::request::kLock;
constexpr std::uint8_t kUnlockRequest = net::frame::request::kUnlock;
constexpr std::uint8_t kRenameRequest = net::frame::request::kNewName;
constexpr std::uint8_t kPasswordCheck = net::frame::request::kPasswordCheck;
using net::frame::kPayloadSize;
constexpr std::size_t kPayloadOffset = net::frame::kPayload;

auto &slaves() { return master().slaves; }
SlaveRecord &record(short index) { return slaves().records[static_cast<std::size_t>(index)]; }

// Sends a request without payload and returns its reply status, or -1 when the exchange
// failed (after its message).
int exchange(std::uint8_t code) {
    if (session::exchange(code) != 0) return -1;
    return session::reply_packet()[1];
}

// A slave with a password refuses to be locked, unlocked or renamed until the connection has
// given it: the password goes first, when the program has one for the slave (`given`, else
// the slave's own or the default one). 0, or -1 when the exchange failed (after its message);
// a refused password leaves the next request to be refused.
int present_password(short index, const std::string &given = {}) {
    std::string password = given.empty() ? slave_password(index) : given;
    if (password.empty()) return 0;
    PacketBytes request = session::request_packet();
    std::fill(request.begin() + kPayloadOffset, request.end(), 0);
    put_text(request, kPayloadOffset, password, kPayloadSize);
    return exchange(kPasswordCheck) < 0 ? -1 : 0;
}

// Positions 1-3, 4-9, 10-13, 14-17 and 38-47 of a SAP name; positions past its end are empty.
std::string sap_part(const std::string &name, std::size_t from, std::size_t width) {
    return from < name.size() ? name.substr(from, width) : std::string();
}

std::string identifier_from(const std::uint8_t value[10]) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X/%02X%02X%02X%02X%02X%02X", value[0],
                  value[1], value[2], value[3], value[4], value[5], value[6], value[7], value[8],
                  value[9]);
    return text;
}

// Reads the "NET_ADDRESS" of an advertised name: 0, or the message and error of the step
// that failed (222/1076 finding the property, 223/1077 reading it).
struct AddressLookup {
    int message = 0;
    short error = 0;
    std::string identifier;
};

AddressLookup look_up_address(std::uint16_t connection, const char *name) {
    std::int32_t sequence = -1;
    char property[16] = {};
    std::uint8_t flags = 0, security = 0, has_value = 0, more = 0;
    if (zv::ZVScanProperty(connection, name, zv::kSlaveObjectType, "NET_ADDRESS", &sequence,
                           property, &flags, &security, &has_value, &more) != 0)
        return {222, 1076, {}};
    std::uint8_t value[128] = {};
    if (zv::ZVReadPropertyValue(connection, name, zv::kSlaveObjectType, "NET_ADDRESS", 1, value,
                                &more, &flags) != 0)
        return {223, 1077, {}};
    return {0, 0, identifier_from(value)};
}

// Puts every record locked by the running operation back in use and unlocks it again.
short release_locked_during_lock() {
    short result = 0;
    for (std::size_t i = 0; i < slaves().records.size(); ++i) {
        if (slaves().records[i].state != kLockedDuringLock) continue;
        slaves().records[i].state = 0;
        if (tqUnlockSlave(static_cast<short>(i)) != 0) result = -1;
    }
    return result;
}

void keep_locked_during_lock() {
    for (auto &r : slaves().records)
        if (r.state == kLockedDuringLock) r.state = 0;
}

void reconnect(short previous) {
    if (previous != -1 && previous != slaves().current && check_slave_index(previous) == 0)
        connect_as_current(previous, nullptr);
}

// Registers an advertised object and locks it, presenting `password` (when empty, the one
// the program has for it) first; 1 locked, 0 not (refused or unreachable), -1 to abort the
// whole operation.
int lock_one(std::uint16_t connection, const char *name, const std::string &password) {
    AddressLookup address = look_up_address(connection, name);
    if (address.message) return fail_with(address.message, address.error);
    std::string full = name;
    short index = tqRegisterSlave(address.identifier.c_str(), sap_part(full, 0, 3).c_str(),
                                  sap_part(full, 3, 6).c_str(), sap_part(full, 9, 4).c_str(),
                                  sap_part(full, 13, 4).c_str(), sap_part(full, 37, 10).c_str());
    if (index == -1 || tqRegisterSlaveName(address.identifier.c_str(), name) == -1) return -1;
    if (connect_as_current(index, name) != 0) {
        record(index).state = 1;
        return 0;
    }
    int status = present_password(index, password) == 0 ? exchange(kLockRequest) : -1;
    tqShutDownConnection();
    if (status < 0) return -1;
    if (status != 0) {
        record(index).state = 1;
        return 0;
    }
    record(index).locked_by_this_program = 1;
    record(index).state = kLockedDuringLock;
    slaves().current = -1;
    return 1;
}

short turn_advertising(const char *identifier, std::uint8_t request) {
    short previous = slaves().current;
    short before = tqTryToGetFirstSlaveID(identifier, nullptr, nullptr, nullptr, nullptr, nullptr);
    short index = before != -1 ? before : tqRegisterSlave(identifier, "", "", "", "", "");
    if (index == -1) return -1;
    short result = -1;
    if (connect_as_current(index, nullptr) == 0) {
        int status = present_password(index) == 0 ? exchange(request) : -1;
        tqShutDownConnection();
        // A slave that refuses to stop advertising is locked by someone else: not ours.
        result = status == 0 ? 0 : -1;
    }
    // Only the record this call added goes; the program's own slaves stay registered.
    if (before == -1) record(index).state = 1;
    reconnect(previous);
    return result;
}

// tqLockSlaves, presenting `password` (when not empty) to every slave it locks.
short lock_slaves(const char *name_pattern, short count, short force,
                  const std::string &password) {
    short previous = slaves().current;
    std::string pattern = std::string(name_pattern ? name_pattern : "").substr(0, 47);
    text::upper_in_place(pattern.data());
    short remaining = count;
    std::uint16_t connection = 0;
    bool directory = zv::ZVGetDefaultConnectionID(&connection) == 0;
    std::int32_t object = -1;
    while (directory && remaining > 0) {
        char name[48] = {};
        std::uint16_t type = 0;
        std::uint8_t has_properties = 0, flags = 0, security = 0;
        if (zv::ZVScanObject(connection, pattern.c_str(), zv::kSlaveObjectType, &object, name,
                             &type, &has_properties, &flags, &security) != 0)
            break;
        name[47] = '\0';
        int locked = lock_one(connection, name, password);
        if (locked < 0) {
            release_locked_during_lock();
            reconnect(previous);
            return -1;
        }
        remaining = static_cast<short>(remaining - locked);
    }
    if (remaining > 0 && !force) {
        release_locked_during_lock();
        reconnect(previous);
        return fail_with(441, 1145, {static_cast<int>(count), ""});
    }
    keep_locked_during_lock();
    reconnect(previous);
    return static_cast<short>(count - remaining);
}

}  // namespace

short connect_as_current(short index, const char *advertised_name) {
    if (check_slave_index(index) != 0) return -1;
    auto &s = slaves();
    if (s.current == index && s.connected) return 0;
    tqShutDownConnection();
    session::clear_network_message();
    s.current = index;
    master().screen.beep = 0;
    if (session::connect(record(index).identifier.c_str(), advertised_name) != 0) {
        s.current = -1;
        return -1;
    }
    console::select_slave_screen(index);
    return 0;
}

bool advertised_name_matches(const char *name, const char *identifier) {
    // One look-up of the name's address. A directory that does not answer in time (a busy
    // daemon) says nothing about the slave: only a definite answer, not listed or listed at
    // another address, counts as having stopped advertising.
    directory::DirectoryRequest request;
    request.operation = directory::Operation::kLookup;
    request.service_type = zv::ZVWordSwap(zv::kSlaveObjectType);
    request.name = name ? name : "";
    std::optional<directory::DirectoryReply> reply = directory::ask_directory(request);
    if (!reply) return true;
    return reply->found && identifier_from(reply->address.data()) == identifier;
}

}  // namespace tq

using tq::master;

extern "C" {

short tqSwitchSlave(short index) {
    tq::LibraryCall call;
    if (tq::connect_as_current(index, nullptr) != 0) return -1;
    // Whether the slave's screen record names a screen is decided before the first screen,
    // which may name it after the screen the console happens to show.
    tq::ConsoleScreenRecord *screen = tq::console::record(tq::record(index).current_screen);
    const bool unnamed = !screen || (!screen->screen_name && !screen->module_name);
    if (tqGetScreen() != 0) return -1;
    if (!tq::console::shows_console_screens(master().slaves.slave_type)) return 0;
    screen = tq::console::record(tq::record(index).current_screen);
    if (!screen) return -1;
    if (unnamed) {
        screen->screen_name.reset();
        screen->module_name = "SERVER.ZVX";
    }
    const std::optional<std::string> name = screen->screen_name, module = screen->module_name;
    return tqSwitchScreenAndZVX(name ? name->c_str() : nullptr,
                                module ? module->c_str() : nullptr);
}

short tqLockSlaves(const char *name_pattern, short count, short force) {
    tq::LibraryCall call;
    return tq::lock_slaves(name_pattern, count, force, {});
}

short tqTimeOutLockSlaves(const char *name_pattern, short count, short seconds) {
    tq::LibraryCall call;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Whole seconds, as the time-out is given, counted to the start of this try: a try
        // that began within the time-out is followed by one more, however long it took, so
        // 0 seconds always means one more try a second on.
        auto waited = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - start);
        short mode = tqGetErrorMode();
        tqSetErrorMode(3);
        short locked = tqLockSlaves(name_pattern, count, 0);
        tqSetErrorMode(mode);
        if (locked != -1) return locked;
        short error = tqGetErrno();
        if (error == 1076) return tq::fail_with(222, 1076);
        if (error == 1077) return tq::fail_with(223, 1077);
        if (waited > std::chrono::seconds(seconds))
            return tq::fail_with(441, 1145, {static_cast<int>(count), ""});
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
}

short tqUnlockSlave(short index) {
    tq::LibraryCall call;
    short previous = tq::slaves().current;
    if (tq::connect_as_current(index, nullptr) != 0) return -1;
    int status = tq::present_password(index) == 0 ? tq::exchange(tq::kUnlockRequest) : -1;
    tqShutDownConnection();
    // A slave that refused (the password given was not its own) is still locked.
    if (status != 0) return -1;
    tq::record(index).state = 1;
    if (previous != index) tq::reconnect(previous);
    return 0;
}

short tqUnlockSlaves(void) {
    tq::LibraryCall call;
    auto &records = tq::slaves().records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].state == 1 || !records[i].locked_by_this_program) continue;
        if (tqUnlockSlave(static_cast<short>(i)) != 0) return -1;
    }
    return DeRegisterAllSlaves();
}

short tqAttachSlave(const char *name_pattern) {
    tq::LibraryCall call;
    return tqAttachSlaveWithPassword(name_pattern, nullptr);
}

short tqAttachSlaveWithPassword(const char *name_pattern, const char *password) {
    tq::LibraryCall call;
    std::string name = name_pattern ? name_pattern : "";
    tq::text::upper_in_place(name.data());
    short index = tqTryToGetFirstSlaveIDUsingName(name.c_str());
    if (index == -1) {
        // The slave is asked for its password before it is locked, so it goes first.
        if (tq::lock_slaves(name.c_str(), 1, 0, password ? password : "") < 1)
            return tq::fail_with(371, 1113, {name.c_str()});
        index = tqTryToGetFirstSlaveIDUsingName(name.c_str());
        if (index == -1) return -1;
    }
    if (password && *password) tqSetSlavePassword(index, password);
    return tqSwitchSlave(index) == 0 ? index : -1;
}

short tqDetachSlave(const char *name_pattern) {
    tq::LibraryCall call;
    for (short index = tqTryToGetFirstSlaveIDUsingName(name_pattern); index != -1;
         index = tqTryToGetNextSlaveIDUsingName(index, name_pattern)) {
        if (tq::record(index).locked_by_this_program) {
            if (tqUnlockSlave(index) != 0) return -1;
        } else {
            tqDeRegisterSlave(index);
        }
    }
    return 0;
}

short tqTurnOnSAP(const char *identifier) {
    tq::LibraryCall call;
    return tq::turn_advertising(identifier, tq::kUnlockRequest);
}
short tqTurnOffSAP(const char *identifier) {
    tq::LibraryCall call;
    return tq::turn_advertising(identifier, tq::kLockRequest);
}

short tqChangeSAPStr(const char *new_name) {
    tq::LibraryCall call;
    if (tq::slaves().current >= 0 && tq::present_password(tq::slaves().current) != 0) return -1;
    tq::PacketBytes request = tq::session::request_packet();
    std::fill(request.begin() + 2, request.begin() + 52, 0);
    tq::put_text(request, 2, new_name ? new_name : "", 50);
    return tq::session::exchange(tq::kRenameRequest);
}

}  // extern "C"
