// Console screen records and the selection of the current one, which moves portal stacks
// between the records and the live text-UI state.
#include "tqmaster/core/console_screens.h"

#include <new>
#include <utility>

#include "tqmaster/core/master_state.h"

namespace tq::console {
namespace {

constexpr short kServerConsole = 3;
constexpr short kConsoleLike = 7;

ConsoleScreenState &state() { return master().console_screens; }

bool criterion_matches(const std::optional<std::string> &wanted,
                       const std::optional<std::string> &held) {
    // A criterion left out matches any record; one given needs exactly the same text, so a record
    // with no name matches only a search that gives no name.
    return !wanted || (held && *held == *wanted);
}

// Names are cut before matching and before storing: two names that differ only past the width find
// the same record.
std::optional<std::string> cut(const std::optional<std::string> &name, std::size_t width) {
    if (!name) return std::nullopt;
    return name->substr(0, width);
}

SlaveRecord *slave_record(int slave) {
    auto &slaves = master().slaves.records;
    if (slave < 0 || static_cast<std::size_t>(slave) >= slaves.size()) return nullptr;
    return &slaves[static_cast<std::size_t>(slave)];
}

}  // namespace

bool shows_console_screens(short slave_type) {
    return slave_type == kServerConsole || slave_type == kConsoleLike;
}

int add_record(int slave) {
    auto &records = state().records;
    // The record starts with no name, module or engine, so it matches any criteria. A vector that
    // grows may move its records, so pointers taken earlier from record() may no longer be valid;
    // indexes stay valid.
    try {
        ConsoleScreenRecord fresh;
        fresh.slave = slave;
        records.push_back(std::move(fresh));
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return static_cast<int>(records.size() - 1);
}

int find_or_add(int slave, const std::optional<std::string> &screen_name,
                const std::optional<std::string> &module_name, int engine) {
    auto name = cut(screen_name, kScreenNameWidth);
    auto module = cut(module_name, kModuleNameWidth);
    auto &records = state().records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto &r = records[i];
        // Engine 0 in the query matches any record; a record holding engine 0 matches only a query
        // for engine 0.
        if (r.slave == slave && criterion_matches(name, r.screen_name) &&
            criterion_matches(module, r.module_name) && (engine == 0 || r.engine == engine))
            return static_cast<int>(i);
    }
    int index = add_record(slave);
    if (index == -1) return -1;
    // The new record is reached by index after push_back, because growth may have moved the
    // vector.
    auto &added = records[static_cast<std::size_t>(index)];
    added.screen_name = std::move(name);
    added.module_name = std::move(module);
    added.engine = engine;
    return index;
}

ConsoleScreenRecord *record(int index) {
    auto &records = state().records;
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
    return &records[static_cast<std::size_t>(index)];
}

void select(int index) {
    auto &console = state();
    ConsoleScreenRecord *chosen = record(index);
    if (!chosen) return;
    // The owner's current_screen is set even when this record is already current.
    if (SlaveRecord *owner = slave_record(chosen->slave)) owner->current_screen = index;
    if (index == console.current) return;
    auto &live = master().formity.stack;
    // The live stack is parked in the record being left, and the chosen record's stack becomes
    // live; its stored copy is emptied so only one place holds the portals.
    if (ConsoleScreenRecord *left = record(console.current)) left->portals = std::move(live);
    live = std::move(chosen->portals);
    chosen->portals = {};
    live.current = -1;  // the screen shown decides which portal is current
    console.current = index;
}

void select_slave_screen(int slave) {
    SlaveRecord *owner = slave_record(slave);
    if (!owner) return;
    ConsoleScreenRecord *own = record(owner->current_screen);
    // A record whose slave was cleared by forget_slave, or one reused by another slave, fails this
    // check and is not selected.
    if (own && own->slave == slave) {
        select(owner->current_screen);
        return;
    }
    // A slave put in the directory by hand (or whose record was lost) gets one now.
    int added = add_record(slave);
    if (added != -1) select(added);
}

void follow_shown_screen() {
    const short slave = master().slaves.current;
    // With no current slave there is nothing to follow.
    if (slave < 0) return;
    ConsoleScreenRecord *current = record(state().current);
    // The current record belongs to another slave: switch to this slave's own screen first.
    if (!current || current->slave != slave) {
        select_slave_screen(slave);
        current = record(state().current);
        if (!current) return;
    }
    const auto &shown = master().screen;
    // Only a server console that reports a console and a non-empty screen name can change screens
    // here.
    if (master().slaves.slave_type != kServerConsole || !shown.console_present ||
        shown.console_screen_name.empty())
        return;
    const std::string name = shown.console_screen_name.substr(0, kScreenNameWidth);
    // A record with no name yet takes the shown screen's name instead of making a new record.
    if (!current->screen_name) {
        current->screen_name = name;
        return;
    }
    if (*current->screen_name == name) return;
    // A different name finds or creates that screen's record with any module and engine, and swaps
    // the portal stacks through select.
    int index = find_or_add(slave, name, std::nullopt, 0);
    if (index != -1) select(index);
}

void forget_slave(int slave) {
    // Records stay in the vector so other indexes keep their meaning; only the slave field is
    // cleared.
    for (auto &r : state().records)
        if (r.slave == slave) r.slave = kNoSlave;
}

void forget_all() {
    state().records.clear();
    // current goes back to -1 so the next select does not park the live stack in a freed record.
    state().current = -1;
}

}  // namespace tq::console
