// Keyboard files: the 2800-byte table that turns key codes into key records, named by the
// slave in every screen reply and looked up by bare name only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::keys {

inline constexpr std::size_t kKeyboardTableSize = 2800;

// A name the slave sends is a plain file name: no "/", "\", ":" or "..", not empty. A slave
// must never make the master open a file of its choosing elsewhere.
bool is_bare_file_name(std::string_view name);

// Where the file is found: the current directory, the directories of PATH, the load
// directory, then the installed data folders.
std::optional<std::string> find_keyboard_file(const std::string &name);

enum class KeyboardLoad { kLoaded, kNotFound, kTooShort };

// Reads the table of the named file into `table` (left untouched unless it loads).
KeyboardLoad load_keyboard_file(const std::string &name, std::vector<std::uint8_t> &table);

// The failure's message (6 or 117 with the name) and MyMasterQuit(1013 or 1014).
short report_keyboard_failure(KeyboardLoad failure, const std::string &name);

}  // namespace tq::keys
