// The config-table module's process-wide state: the tables of the loaded config file, the
// positions saved across file switches, the value buffer and the switching cursor. The
// library the module is compiled into defines config_state() once, in its own state file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tq::config {

// A logical line (continuations included) and a token hold at most this many bytes.
inline constexpr std::size_t kLineLimit = 4000;
// Config file names are kept in 256-byte records: longer names are refused.
inline constexpr std::size_t kFileNameLimit = 255;
// The tables grow by this many entries at a time.
inline constexpr std::size_t kTableGrowth = 20;

struct TemplateEntry {
    std::string name;
    long current_row = -1;  // row number in ConfigTables::rows, -1 for none
    std::vector<std::string> field_names;
};

struct DataRow {
    std::string template_name;
    // One entry per field of the template; values missing from the line stay empty.
    std::vector<std::string> values;
    int line_number = 0;  // where the row ends in its file, for messages about its values
};

struct ConfigTables {
    std::vector<TemplateEntry> templates;  // in file order
    std::vector<DataRow> rows;             // all templates, in file order; index = row number
};

struct SavedPosition {
    std::string file_name;
    std::string template_name;
    long row = -1;
};

struct ConfigState {
    ConfigTables tables;
    std::vector<SavedPosition> saved_positions;  // kept until release_config_state()
    std::string file_name;                       // the caller's name, empty when none loaded
    std::string full_path;                       // the name as parser messages show it
    std::array<char, kLineLimit + 1> value_buffer{};
    bool config_error = false;  // set by the module's failure step
    int switch_arg_index = 1;   // next command-line argument to examine
};

ConfigState &config_state();

// Releases the config-table state (tables, saved positions, file name) at shutdown.
void release_config_state();

}  // namespace tq::config
