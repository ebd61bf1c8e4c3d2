// The two-pass config file parser: templates first, then data rows, so a data line may come
// before the template it belongs to.
#pragma once

#include <cstdio>
#include <string>

#include "config/config_state.h"

namespace tq::config {

enum class ParseResult {
    Parsed,
    Failed,     // a format error, already reported
    ReadError,  // the stream could not be read; nothing reported
};

// Parses the whole of `file` into `tables`, which must be empty. Format errors are reported
// through the host (messages name `full_path`) and end the parse; `tables` may then hold
// part of the file. Throws OutOfMemory.
ParseResult parse_config(std::FILE *file, const std::string &full_path, ConfigTables &tables);

}  // namespace tq::config
