// The results file a CI server reads: one JUnit XML testsuite per program run, with one
// testcase named after the program, a failure element per error line when the end line
// says the run failed, the log as system-out and the error output as system-err.
#pragma once

#include <string>
#include <string_view>

#include "tqmaster/core/results_state.h"

namespace tq::results {

// Starts collecting for a run whose results go to `file_pattern` (empty: none).
void begin(std::string file_pattern);
bool collecting();

// Called by the reporting code for what it writes.
void record_log(std::string_view text);
void record_error_output(std::string_view text);
void record_error_line(int number, std::string text);

// Writes the file at the end of the run: `end_line` is the message number of the end line
// written (105 failed, 106 succeeded, 0 none) at local time `now`, `code` the quit code.
// Collecting stops.
void finish(int end_line, const std::string &now, int code);

// The pieces, for the tests.
struct RunSummary {
    std::string program;  // the program's name without its directory
    bool passed = false;
    double seconds = 0;
    std::string timestamp;
    std::string hostname;
    std::string end_line_text;
};
// Text as XML character data or attribute value: markup characters as entities, control
// characters and bytes that are no UTF-8 as visible "\xNN", so the file is always well formed.
std::string xml_text(std::string_view text, bool attribute = false);
std::string results_xml(const RunSummary &run, const ResultsState &state);
// The file name: "%p" in the pattern is the program name, "%%" a "%".
std::string results_file_name(std::string_view pattern, std::string_view program);

}  // namespace tq::results
