// Builds catalogue files for tests with the real catalogue compiler.
#pragma once

#include <string>

namespace tqtest {

// Writes `source` (the readable catalogue form) next to `output` and compiles it in the
// given form ("master", "bastor" or "zelvar"); throws when the compiler fails.
void build_catalogue(const std::string &source, const std::string &output,
                     const std::string &form = "master");

// The shipped catalogue source with the texts of some messages replaced.
std::string shipped_source_with(const std::string &replacement_lines);

}  // namespace tqtest
