// The library's three reports and its failure step. Texts are formatted once, into the
// 2000-byte message buffer, and then handled as data.
#pragma once

#include <windows.h>

#include <string_view>

namespace wr {

inline constexpr std::size_t kMessageBufferSize = 2000;

// The reports of already formatted text: logIt, gLogError and fatalError.
void log_text(std::string_view text);
void error_text(std::string_view text);
void fatal_text(std::string_view text);

// Sets the error number; under error mode 1 ends the test as failed. Returns -1.
short fail_with_error(short error_number);

// fatalError(format, ...) then fail_with_error(error_number): how every failing
// operation of the library ends. Returns -1.
short fail_with_report(short error_number, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The desktop went away under the test: says so on the error path (the error file, else
// the error output: no box can be shown without a desktop) and ends the test as failed.
// Returns -1 where the test goes on (remote mode).
short end_on_lost_desktop();
// Whether the calling thread's desktop has gone.
bool desktop_lost();

// A text argument of a report: NULL is printed as "(null)".
inline const char* printable(const char* text) { return text ? text : "(null)"; }

}  // namespace wr
