// The slave directory: registration, look-up by fields, deregistration. Records are reused
// after deregistration, so indexes stay stable while a program runs.
#include <cstring>
#include <string>

#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq {
namespace {

auto &records() { return master().slaves.records; }

// Fixed widths of the record's text fields (characters).
std::string bounded(const char *text, std::size_t width) {
    return text ? std::string(text).substr(0, width) : std::string();
}

short find_in_use(const char *identifier) {
    auto &list = records();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].state != 1 && list[i].identifier == identifier) return static_cast<short>(i);
    return -1;
}

short new_record() {
    auto &list = records();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].state == 1) {
            list[i] = SlaveRecord{};
            return static_cast<short>(i);
        }
    }
    if (list.size() >= 0x7FFF) return -1;
    list.emplace_back();
    return static_cast<short>(list.size() - 1);
}

// The record of an identifier in use, or a new (or reused) one; -1 when none can be had.
short record_for(const std::string &identifier) {
    short index = find_in_use(identifier.c_str());
    if (index == -1) index = new_record();
    if (index == -1) return -1;
    auto &record = records()[static_cast<std::size_t>(index)];
    record.identifier = identifier;
    record.state = 0;
    return index;
}

bool matches(const char *filter, const std::string &value) {
    return !filter || !*filter || value == filter;
}

}  // namespace
}  // namespace tq

using tq::master;

extern "C" {

short tqRegisterSlave(const char *identifier, const char *short_name, const char *os,
                      const char *shell_version, const char *driver, const char *field) {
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

short tqRegisterSlaveName(const char *identifier, const char *full_name) {
    short index = tq::record_for(tq::bounded(identifier, 29));
    if (index == -1) return -1;
    tq::records()[static_cast<std::size_t>(index)].full_name = tq::bounded(full_name, 47);
    return index;
}

short tqDeRegisterSlave(short index) {
    auto &list = tq::records();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || list[index].state == 1)
        return tq::fail_with(225, 1008, {static_cast<int>(index)});
    list[static_cast<std::size_t>(index)].state = 1;
    return 0;
}

short DeRegisterAllSlaves(void) {
    tq::records().clear();
    tqShutDownConnection();
    return 0;
}

short tqTryToGetFirstSlaveID(const char *identifier, const char *short_name, const char *os,
                             const char *shell_version, const char *driver, const char *field) {
    const auto &list = tq::records();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto &r = list[i];
        if (r.state == 1) continue;
        if (tq::matches(identifier, r.identifier) && tq::matches(short_name, r.short_name) &&
            tq::matches(os, r.os) && tq::matches(shell_version, r.shell_version) &&
            tq::matches(driver, r.driver) && tq::matches(field, r.field))
            return static_cast<short>(i);
    }
    tqSetErrno(1010);
    return -1;
}

short tqGetCurrentSlaveID(void) { return master().slaves.current; }

}  // extern "C"
