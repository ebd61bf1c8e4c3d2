#pragma once

#include <string>

namespace tqtest {

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

}  // namespace tqtest
