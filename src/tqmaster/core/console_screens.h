// Console screen records: finding and adding them, and selecting one as the library's
// current screen, which saves the portal stack of the screen left and restores the stack of
// the screen shown.
#pragma once

#include <optional>
#include <string>

#include "tqmaster/core/console_screen_state.h"

namespace tq::console {

inline constexpr std::size_t kScreenNameWidth = 79;  // on the wire
inline constexpr std::size_t kModuleNameWidth = 20;

// Slave types that show console screens (3 server console, 7 console-like).
bool shows_console_screens(short slave_type);

// A new record of the slave with no names and engine 0; its index, or -1 when memory runs out.
int add_record(int slave);

// The first record of the slave matching every criterion given (no name: any; engine 0:
// any), else a new record with these values; -1 when memory runs out.
int find_or_add(int slave, const std::optional<std::string> &screen_name,
                const std::optional<std::string> &module_name, int engine);

// The record at index, or null.
ConsoleScreenRecord *record(int index);

// Makes the record the library's and its slave's current screen: the portal stack of the
// record left is saved into it and the record's own becomes the live one.
void select(int index);

// Selects the current screen record of a slave that has just become current.
void select_slave_screen(int slave);

// After a screen of the current slave arrived: when the library's record belongs to another
// slave, the slave's own is selected; when a server console shows a screen other than the
// one its record names (changed on the console itself), that screen's record is selected; a
// record that names no screen takes the name shown.
void follow_shown_screen();

// A slave index leaves the directory: its records are never found again.
void forget_slave(int slave);

// Frees every record; no screen is current.
void forget_all();

}  // namespace tq::console
