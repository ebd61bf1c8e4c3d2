// Template positions kept across config file switches, so switching back to a file
// continues each template's walk where it stood.
#pragma once

#include "config/config_state.h"

namespace tq::config {

// Records the current row of every template of the loaded file that has one, replacing an
// earlier record for the same file and template. Throws OutOfMemory.
void save_positions(ConfigState &state);

// Gives each template of the loaded file the row recorded for it under this file name.
void restore_positions(ConfigState &state);

}  // namespace tq::config
