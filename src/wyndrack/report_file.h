// Appending a report line to the log or error file: one open, seek, write and close per
// line, in text mode (each line end written as CR LF), the file created when missing.
// Also the date and time as log lines show them.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace wr {

enum class AppendResult { written, open_failed, seek_failed };

AppendResult append_text(const std::string& path, std::string_view text);

// "Www Mmm dd hh:mm:ss yyyy" in English whatever the locale, the day space-padded.
std::string log_time_text(std::time_t when);

}  // namespace wr
