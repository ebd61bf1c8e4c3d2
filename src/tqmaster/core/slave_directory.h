// The slave directory's internal helpers.
#pragma once

#include <string>

namespace tq {

// Registers the slaves of a node file; returns the index of the first one, or -1 when the
// file cannot be opened (no message) or a registration failed.
short read_node_file(const std::string &file_name);

}  // namespace tq
