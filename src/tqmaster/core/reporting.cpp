// Reporting: the four reporting functions, the error mode and error number, the log and
// error handles, and the screen dump. Every text that is already formatted goes out through
// "%s" or fputs, never as a format.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/reporting.h"

#include <cstdarg>
#include <vector>

#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/console_key.h"
#include "tqmaster/core/junit_results.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/message_format.h"
#include "tqmaster/core/message_signatures.h"

namespace tq {
namespace {

ReportingState &reporting() { return master().reporting; }

// True both when no error handle is set and when the program set standard error itself.
bool error_output_is_stderr() { return error_output() == stderr; }

// Pulls the arguments a message takes from a variable argument list, by its signature.
std::vector<MessageArg> arguments_from(int number, va_list list) {
    std::vector<MessageArg> args;
    // The signature string gives one character per argument. A null signature or "-" means the
    // message takes none.
    const char *kinds = catalogue::message_args(static_cast<std::uint16_t>(number));
    if (!kinds || std::string_view(kinds) == "-") return args;
    for (const char *k = kinds; *k; ++k) {
        switch (*k) {
            // Each character picks the va_arg type: 's' a string, 'l' a long, anything else an
            // int, as narrower types arrive promoted. For example, "sl" reads a string, then a
            // long.
            case 's': args.emplace_back(va_arg(list, const char *)); break;
            case 'l': args.emplace_back(va_arg(list, long)); break;
            default: args.emplace_back(va_arg(list, int)); break;
        }
    }
    return args;
}

std::string vformat(const char *format, va_list list) {
    va_list copy;
    // The measuring call consumes a va_list, so it runs on a copy and the original is kept for the
    // real write.
    va_copy(copy, list);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Zero length and a format error both give an empty text.
    if (n <= 0) return {};
    // One extra byte for the NUL vsnprintf writes. For example, "%d" with 42 gives n = 2, a 3-byte
    // buffer, then "42" after pop_back.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, list);
    out.pop_back();
    return out;
}

// Everything the library writes goes through here, so the results file sees it too.
void write_and_flush(std::FILE *stream, const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    // The log is checked first, so when the log and error handles are the same stream the text is
    // recorded once, as log text.
    if (stream == log_output()) {
        results::record_log(text);
    } else if (stream == error_output()) {
        results::record_error_output(text);
    }
}

// The program name framing shared by the error line and the fatal block.
std::string framed(const std::string &text) {
    // The leading blank line is only added when errors go to the terminal.
    std::string out = error_output_is_stderr() ? "\n" : "";
    out += master().startup.program_name + "\n" + text + "\n";
    return out;
}

}  // namespace

std::FILE *log_output() { return reporting().log ? reporting().log : stdout; }
std::FILE *error_output() { return reporting().error ? reporting().error : stderr; }

std::string message(int number, MessageArgs args) {
    // The low 16 bits pick the catalogue entry, with 0x8000 choosing the utility catalogue.
    // Formatting then uses only the low 15 bits, so 0x8005 is looked up as 0x8005 but formatted as
    // number 5.
    const char *text = catalogue::message_text(static_cast<std::uint32_t>(number) & 0xFFFF);
    // A message that does not fit its catalogue text is formatted neutrally instead.
    if (!catalogue::message_fits(static_cast<std::uint32_t>(number) & 0xFFFF))
        return catalogue::format_neutral(number & 0x7FFF, args);
    return catalogue::format_message(number & 0x7FFF, text, args);
}

void log_library_text(const std::string &text) {
    std::FILE *out = log_output();
    write_and_flush(out, out == stdout ? "\n" + text : text);
}

void log_error_message(bool screen_flag, int number, MessageArgs args, std::string_view detail) {
    // Error mode 3 suppresses the whole error line, including its entry in the results file.
    if (reporting().error_mode == 3) return;
    std::FILE *err = error_output();
    std::string text = message(number, args);
    if (!detail.empty()) text += " (" + std::string(detail) + ")";
    // The line is recorded before it is written. The screen dump follows only after the line
    // itself is out.
    results::record_error_line(number, text);
    write_and_flush(err, framed(text));
    if (screen_flag) show_screen_after_error();
    std::fflush(err);
}

void show_screen_after_error() {
    // Without a connected slave there is no screen to show, so nothing is written.
    if (!master().slaves.connected) return;
    std::FILE *err = error_output();
    if (error_output_is_stderr()) {
        write_and_flush(err, message(219));
        wait_for_console_key();
    } else {
        write_and_flush(err, message(153));
    }
    tqLogScreen();
}

short fail_with(int number, short error_number, MessageArgs args) {
    log_error_message(false, number, args);
    return MyMasterQuit(error_number);
}

}  // namespace tq

using tq::master;

extern "C" {

void tqLogComment(const char *format, ...) {
    tq::LibraryCall call;
    va_list list;
    va_start(list, format);
    // A null format still goes through write_and_flush, writing an empty text and flushing.
    tq::write_and_flush(tq::log_output(), format ? tq::vformat(format, list) : "");
    va_end(list);
}

void tqLogError(const char *format, ...) {
    tq::LibraryCall call;
    va_list list;
    va_start(list, format);
    std::string text = format ? tq::vformat(format, list) : "";
    va_end(list);
    // Free texts are recorded with number 0. Unlike numbered errors, they get no program-name
    // framing and error mode 3 does not silence them.
    tq::results::record_error_line(0, text);
    tq::write_and_flush(tq::error_output(), text);
}

void tqLogErrorInt(int screen_flag, int message_number, ...) {
    tq::LibraryCall call;
    va_list list;
    va_start(list, message_number);
    // The number is cut to 16 bits for both the signature lookup and the message.
    auto args = tq::arguments_from(static_cast<std::uint16_t>(message_number), list);
    va_end(list);
    tq::log_error_message(screen_flag != 0, static_cast<std::uint16_t>(message_number), args);
}

void tqFatalError(const char *format, ...) {
    tq::LibraryCall call;
    va_list list;
    va_start(list, format);
    std::string text = format ? tq::vformat(format, list) : "";
    va_end(list);
    // The fatal text has room for 199 characters; a longer one is cut, not overrun.
    if (text.size() > 199) text.resize(199);
    tq::results::record_error_line(0, text);
    std::FILE *err = tq::error_output();
    // The fatal block is the framed text followed by message 153, then the screen. The program
    // always ends with tqMasterQuit(1).
    tq::write_and_flush(err, tq::framed(text) + tq::message(153));
    tqLogScreen();
    std::fflush(err);
    tqMasterQuit(1);
}

void tqLowLogWindow(const char *text, unsigned char column, unsigned char row, unsigned char width) {
    tq::LibraryCall call;
    const auto &screen = master().screen;
    const char *next = text ? text : "";
    std::string out = "\n";
    for (int r = 0; r < screen.rows && *next; ++r) {
        // Rows above `row` are skipped without using any of the text.
        if (r < row) continue;
        // Each row holds columns - 1 cells. Text fills only the cells from `column` to `column +
        // width`, and blanks pad the rest.
        for (int c = 0; c < screen.columns - 1; ++c) {
            // Once the text ends, the rest of the row is blank: nothing is read past it.
            if (c < column || c >= column + width || !*next) {
                out += ' ';
            } else {
                out += *next++;
            }
        }
        out += '\n';
        // One character of text is skipped after each row's slice. With 80 columns, column 0 and
        // width 80, each row takes 79 characters and drops the 80th.
        if (*next) ++next;
    }
    tq::write_and_flush(tq::error_output(), out);
}

void tqLogScreen(void) {
    tq::LibraryCall call;
    const auto &screen = master().screen;
    // The width is capped at 255 to fit the parameter. An empty screen text stops the loop at
    // once, so only a newline is written.
    tqLowLogWindow(screen.text.empty() ? "" : screen.text.data(), 0, 0,
                   static_cast<unsigned char>(std::min(screen.columns, 255)));
}

short tqSetErrorMode(short mode) {
    tq::LibraryCall call;
    // The mode is stored unchecked. Only mode 3 changes reporting here.
    master().reporting.error_mode = mode;
    return 0;
}
short tqGetErrorMode(void) {
    tq::LibraryCall call;
    return master().reporting.error_mode;
}
short tqSetErrno(short error_number) {
    tq::LibraryCall call;
    master().reporting.error_number = error_number;
    return 0;
}
short tqGetErrno(void) {
    tq::LibraryCall call;
    return master().reporting.error_number;
}
void tqSetLogHandle(FILE *stream) {
    tq::LibraryCall call;
    master().reporting.log = stream;
}
FILE *tqGetLogHandle(void) {
    tq::LibraryCall call;
    // Returns the stream actually in use, so after a null handle was set this gives standard
    // output rather than null.
    return tq::log_output();
}
void tqSetErrorHandle(FILE *stream) {
    tq::LibraryCall call;
    master().reporting.error = stream;
}
FILE *tqGetErrorHandle(void) {
    tq::LibraryCall call;
    // Like the log getter, an unset handle reads back as standard error.
    return tq::error_output();
}

}  // extern "C"
