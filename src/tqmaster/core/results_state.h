// What a test program run leaves for its results file: collected while it runs, written at
// its end (junit_results.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tq {

struct ErrorLine {
    int number = 0;  // the message number; 0 for a free text (tqLogError, tqFatalError)
    std::string text;
};

struct ResultsState {
    std::string file_pattern;  // empty: no results file
    bool file_seen = false;    // given on the command line
    std::chrono::steady_clock::time_point started{};
    std::string started_at;  // local time, ISO 8601
    std::vector<ErrorLine> error_lines;
    std::string log_text;    // everything written to the log
    std::string error_text;  // everything written to the error output, when it is not the log
};

}  // namespace tq
