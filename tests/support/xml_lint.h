// libxml2's xmllint (scripts/setup installs it), the real XML parser the results-file tests
// read their files with: run from the PATH like any tool.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace tqtest {

inline ChildResult run_xmllint(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/env", "xmllint"});
    return run_child(arguments);
}

}  // namespace tqtest

namespace tqtest {

// What an XPath expression yields in `file`, without the line end some xmllint versions add.
inline std::string xml_xpath(const std::string &file, const std::string &expression) {
    std::string out = run_xmllint({"--xpath", expression, file}).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace tqtest
