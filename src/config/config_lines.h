// Logical lines of a config file: physical lines joined by continuations, with comment and
// empty lines left out, each at most kLineLimit bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tq::config {

struct LogicalLine {
    std::string text;     // holds no NUL byte
    int line_number = 0;  // the last physical line it was read from
};

// Reads every logical line of `file`. Returns false when the stream reports a read error.
// Throws OutOfMemory.
bool read_logical_lines(std::FILE *file, std::vector<LogicalLine> &lines);

}  // namespace tq::config
