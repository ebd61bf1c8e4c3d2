// Byte-for-byte comparison of log text in which "<TIME>" stands for a local time text
// (the one part of a start or end line that changes from run to run).
#pragma once

#include <string>

namespace tqtest {

bool log_matches(const std::string &actual, const std::string &expected_with_times);

}  // namespace tqtest
