// The three things the utility does: list the advertising slaves, lock some of them into the
// node file, unlock the ones a node file names. Each returns the exit status the utility
// ends with.
#pragma once

#include <string>

#include "slavescan/scan_options.h"

namespace tq::slavescan {

int list_slaves(const ScanOptions &options);
int lock_slaves(const ScanOptions &options, const std::string &node_path);
int unlock_slaves(const std::string &node_path);

}  // namespace tq::slavescan
