// The slave directory: registration, look-up by fields and by name pattern, slave
// information and passwords. Records are reused after deregistration, so indexes stay
// stable while a program runs.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/slave_directory.h"

#include <cstring>
#include <string>

#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "text/dbcs.h"
#include "tqmaster/screen/wildcard.h"

namespace tq {
namespace {

// The state that marks a record free for reuse; any other state counts as in use, and record_for
// sets a live record's state to 0.
constexpr int kDeregistered = 1;
// Bound for full names and passwords; the buffers they are copied back into are 48 bytes, one more
// than this width.
constexpr std::size_t kNameWidth = 47;

auto &records() { return master().slaves.records; }

// A null pointer gives an empty string and longer text is cut, so a 35-character identifier keeps
// only its first 29 characters.
std::string bounded(const char *text, std::size_t width) {
    return text ? std::string(text).substr(0, width) : std::string();
}

// Copies a field into a caller's buffer of `size` bytes (skipped when the buffer is null).
void copy_out(char *buffer, const std::string &value, std::size_t size) {
    // Each size passed below is one more than the width the field is bounded to when stored (30
    // for the 29-character identifier, 4 for the 3-character short name).
    if (buffer) text::copy_bounded(buffer, value.c_str(), size);
}

// Checks the range as well as the state, so negative and past-the-end indexes are simply not in
// use.
bool in_use(short index) {
    return index >= 0 && static_cast<std::size_t>(index) < records().size() &&
           records()[static_cast<std::size_t>(index)].state != kDeregistered;
}

// Linear scan with an exact, case-sensitive comparison; a deregistered record with the same
// identifier is skipped, so it is never revived by identifier.
short find_in_use(const std::string &identifier) {
    auto &list = records();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].state != kDeregistered && list[i].identifier == identifier)
            return static_cast<short>(i);
    return -1;
}

// The lowest deregistered slot is reset to a default record and reused before the list grows,
// which keeps indexes compact and stable.
short new_record() {
    auto &list = records();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].state == kDeregistered) {
            list[i] = SlaveRecord{};
            return static_cast<short>(i);
        }
    }
    // Indexes are returned as short, so the list stops at 32767 records and a further request gets
    // -1.
    if (list.size() >= 0x7FFF) return -1;
    list.emplace_back();
    return static_cast<short>(list.size() - 1);
}

// The record of an identifier in use, or a new (or reused) one with a console screen record
// of its own; -1 when none can be had.
short record_for(const std::string &identifier) {
    // Registering an identifier that is already live returns its existing index, keeping its
    // console screen, and only resets its state to 0.
    short index = find_in_use(identifier);
    if (index == -1) {
        index = new_record();
        if (index == -1) return -1;
        // A reused index must not find the screens of the slave that had it before.
        console::forget_slave(index);
        int screen = console::add_record(index);
        // Without a console screen record the slot is marked free again, so the next registration
        // can take it.
        if (screen == -1) {
            records()[static_cast<std::size_t>(index)].state = kDeregistered;
            return -1;
        }
        records()[static_cast<std::size_t>(index)].current_screen = screen;
    }
    auto &record = records()[static_cast<std::size_t>(index)];
    record.identifier = identifier;
    record.state = 0;
    return index;
}

// A null or empty filter matches every value; anything else must match exactly, so os "" matches
// all records and os "NW" only those whose os is exactly "NW".
bool matches(const char *filter, const std::string &value) {
    return !filter || !*filter || value == filter;
}

short next_by_fields(short after, const char *identifier, const char *short_name, const char *os,
                     const char *shell_version, const char *driver, const char *field,
                     short not_found_error) {
    // The search starts after `after`, so -1 means from the first record; anything below -1 is
    // refused with the caller's not-found error number, and a value past the end finds nothing.
    if (after < -1) {
        tqSetErrno(not_found_error);
        return -1;
    }
    const auto &list = records();
    for (std::size_t i = static_cast<std::size_t>(after + 1); i < list.size(); ++i) {
        const auto &r = list[i];
        if (r.state == kDeregistered) continue;
        if (matches(identifier, r.identifier) && matches(short_name, r.short_name) &&
            matches(os, r.os) && matches(shell_version, r.shell_version) &&
            matches(driver, r.driver) && matches(field, r.field))
            return static_cast<short>(i);
    }
    tqSetErrno(not_found_error);
    return -1;
}

// The pattern is upper-cased before the compare, while the stored full names are compared as they
// stand.
short next_by_name(short after, const char *pattern, short not_found_error) {
    if (after < -1 || !pattern) {
        tqSetErrno(not_found_error);
        return -1;
    }
    std::string wanted = pattern;
    text::upper_in_place(wanted.data());
    const auto &list = records();
    for (std::size_t i = static_cast<std::size_t>(after + 1); i < list.size(); ++i) {
        if (list[i].state == kDeregistered) continue;
        short result = text::equivalent_window(list[i].full_name.c_str(), wanted.c_str(), 48,
                                               false, nullptr, nullptr);
        // An error from the matcher ends the search at once without setting the not-found error
        // number.
        if (result == -1) return -1;
        if (result == 1) return static_cast<short>(i);
    }
    tqSetErrno(not_found_error);
    return -1;
}

}  // namespace

// Returns 0, or -1 with message 225 and error 1008 naming the bad index; most calls below check
// this before touching a record.
short check_slave_index(short index) {
    if (!in_use(index)) return fail_with(225, 1008, {static_cast<int>(index)});
    return 0;
}

// The slave's own password when it has one, otherwise the program's default one; an out-of-range
// index also gets the default rather than an error.
std::string slave_password(short index) {
    const auto &list = records();
    if (index >= 0 && static_cast<std::size_t>(index) < list.size() &&
        !list[static_cast<std::size_t>(index)].password.empty())
        return list[static_cast<std::size_t>(index)].password;
    return master().startup.default_password;
}

}  // namespace tq

using tq::master;

extern "C" {

short tqRegisterSlave(const char *identifier, const char *short_name, const char *os,
                      const char *shell_version, const char *driver, const char *field) {
    tq::LibraryCall call;
    // Identifiers are cut to 29 characters before the look-up, so two that differ only after that
    // share a record; each field is overwritten, with an empty string when null.
    short index = tq::record_for(tq::bounded(identifier, 29));
    if (index == -1) return -1;
    auto &record = tq::records()[static_cast<std::size_t>(index)];
    record.short_name = tq::bounded(short_name, 3);
    record.os = tq::bounded(os, 6);
    record.shell_version = tq::bounded(shell_version, 4);
    record.driver = tq::bounded(driver, 4);
    record.field = tq::bounded(field, 10);
    return index;
}

// Finds or creates the same record as tqRegisterSlave; for an unknown identifier the new record
// has empty fields apart from the name.
short tqRegisterSlaveName(const char *identifier, const char *full_name) {
    tq::LibraryCall call;
    short index = tq::record_for(tq::bounded(identifier, 29));
    if (index == -1) return -1;
    tq::records()[static_cast<std::size_t>(index)].full_name = tq::bounded(full_name, tq::kNameWidth);
    return index;
}

short tqDeRegisterSlave(short index) {
    tq::LibraryCall call;
    if (tq::check_slave_index(index) != 0) return -1;
    // Only the state changes: the record's contents stay until record_for reuses the slot and
    // forgets its console screens.
    tq::records()[static_cast<std::size_t>(index)].state = tq::kDeregistered;
    return 0;
}

short DeRegisterAllSlaves(void) {
    tq::LibraryCall call;
    // Clearing the list restarts indexes at 0, so any index held from before now fails
    // check_slave_index.
    tq::records().clear();
    tq::console::forget_all();
    tqShutDownConnection();
    return 0;
}

short tqGetSlaveInfo(short index, char *identifier, char *short_name, char *os,
                     char *shell_version, char *driver, char *field) {
    tq::LibraryCall call;
    if (tq::check_slave_index(index) != 0) return -1;
    const auto &r = tq::records()[static_cast<std::size_t>(index)];
    tq::copy_out(identifier, r.identifier, 30);
    tq::copy_out(short_name, r.short_name, 4);
    tq::copy_out(os, r.os, 7);
    tq::copy_out(shell_version, r.shell_version, 5);
    tq::copy_out(driver, r.driver, 5);
    tq::copy_out(field, r.field, 11);
    return 0;
}

short tqSetSlavePassword(short index, const char *password) {
    tq::LibraryCall call;
    if (tq::check_slave_index(index) != 0) return -1;
    // An empty password makes slave_password fall back to the program's default one.
    tq::records()[static_cast<std::size_t>(index)].password = tq::bounded(password, tq::kNameWidth);
    return 0;
}

short tqGetSlavePassword(short index, char *password) {
    tq::LibraryCall call;
    if (tq::check_slave_index(index) != 0) return -1;
    tq::copy_out(password, tq::records()[static_cast<std::size_t>(index)].password, 48);
    return 0;
}

short tqGetSlaveName(short index, char *full_name) {
    tq::LibraryCall call;
    if (tq::check_slave_index(index) != 0) return -1;
    tq::copy_out(full_name, tq::records()[static_cast<std::size_t>(index)].full_name, 48);
    return 0;
}

short tqTryToGetNextSlaveID(short after, const char *identifier, const char *short_name,
                            const char *os, const char *shell_version, const char *driver,
                            const char *field) {
    tq::LibraryCall call;
    // Error 1007 for a continued search and 1010 for a first search; these variants only set the
    // error number, without a message.
    return tq::next_by_fields(after, identifier, short_name, os, shell_version, driver, field, 1007);
}

short tqTryToGetFirstSlaveID(const char *identifier, const char *short_name, const char *os,
                             const char *shell_version, const char *driver, const char *field) {
    tq::LibraryCall call;
    return tq::next_by_fields(-1, identifier, short_name, os, shell_version, driver, field, 1010);
}

short tqGetNextSlaveID(short after, const char *identifier, const char *short_name,
                       const char *os, const char *shell_version, const char *driver,
                       const char *field) {
    tq::LibraryCall call;
    short index = tqTryToGetNextSlaveID(after, identifier, short_name, os, shell_version, driver, field);
    // Unlike the Try variants, a miss is reported with message 232 (233 for the first search)
    // naming the identifier.
    if (index == -1) return tq::fail_with(232, 1007, {identifier ? identifier : ""});
    return index;
}

short tqGetFirstSlaveID(const char *identifier, const char *short_name, const char *os,
                        const char *shell_version, const char *driver, const char *field) {
    tq::LibraryCall call;
    short index = tqTryToGetFirstSlaveID(identifier, short_name, os, shell_version, driver, field);
    if (index == -1) return tq::fail_with(233, 1010, {identifier ? identifier : ""});
    return index;
}

short tqTryToGetNextSlaveIDUsingName(short after, const char *name_pattern) {
    tq::LibraryCall call;
    return tq::next_by_name(after, name_pattern, 1007);
}

short tqTryToGetFirstSlaveIDUsingName(const char *name_pattern) {
    tq::LibraryCall call;
    return tq::next_by_name(-1, name_pattern, 1010);
}

short tqGetCurrentSlaveID(void) {
    tq::LibraryCall call;
    // -1 when no slave is current, as connect_as_current leaves it after a failed connect.
    return master().slaves.current;
}
short tqGetSlaveType(void) {
    tq::LibraryCall call;
    return master().slaves.slave_type;
}

}  // extern "C"
