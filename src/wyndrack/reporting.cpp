// logIt, gLogError and fatalError; error mode and error number.
#include "wyndrack/reporting.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <w32/desktop_link.h>

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/report_file.h"

namespace wr {
namespace {

std::string vformat(const char* format, va_list args) {
    std::array<char, kMessageBufferSize> buffer{};
    if (format) std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return buffer.data();
}

// Local mode shows a box; remote mode hands the text to the agent's window.
void send_to_test_window(UINT message, const std::string& text) {
    HWND window = library().test_window;
    if (window) SendMessage(window, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Appends to the error file; a file that cannot be used ends the process.
void append_error_line(const std::string& text) {
    const std::string& path = library().reports.error_file;
    switch (append_text(path, text + "\n")) {
    case AppendResult::written:
        return;
    case AppendResult::open_failed:
        MessageBox(nullptr, path.c_str(), "Unable to open error file", MB_OK);
        ExitProcess(1);
    case AppendResult::seek_failed:
        MessageBox(nullptr, "Unable to seek in error file", "Fatal Error", MB_OK);
        ExitProcess(1);
    }
}

}  // namespace

void log_text(std::string_view view) {
    const std::string text(view);
    const LibraryState& lib = library();
    if (!lib.reports.log_file.empty()) {
        switch (append_text(lib.reports.log_file, text)) {
        case AppendResult::written:
            break;
        case AppendResult::open_failed:
            MessageBox(nullptr, lib.reports.log_file.c_str(), "Unable to open log file", MB_OK);
            break;
        case AppendResult::seek_failed:
            MessageBox(nullptr, "Unable to seek in log file", "Fatal Error", MB_OK);
            break;
        }
        return;
    }
    if (lib.remote) send_to_test_window(WR_MSG_LOG, text);
}

void error_text(std::string_view view) {
    const std::string text(view);
    const LibraryState& lib = library();
    if (!lib.reports.error_file.empty()) return append_error_line(text);
    if (lib.remote) return send_to_test_window(WR_MSG_YIELD, text);
    HWND foreground = GetForegroundWindow();
    MessageBox(nullptr, text.c_str(), "Error", MB_OK | MB_SETFOREGROUND);
    if (foreground) SetForegroundWindow(foreground);
    grSwitchProcess();
}

void fatal_text(std::string_view view) {
    LibraryState& lib = library();
    if (lib.reports.error_mode == 3) return;
    const std::string text(view);
    if (!lib.reports.error_file.empty())
        append_error_line(text);
    else if (lib.remote)
        send_to_test_window(WR_MSG_FATAL, text);
    else
        MessageBox(nullptr, text.c_str(), "Fatal Error", MB_OK);
    if (!lib.remote && lib.reports.error_mode == 1) grMasterQuit(1);
}

bool desktop_lost() { return w32_desktop_lost() != 0; }

short end_on_lost_desktop() {
    LibraryState& lib = library();
    // Quitting makes calls of its own that find no desktop; it is told once.
    if (lib.quitting) return -1;
    const std::string text = "The desktop was lost: the test cannot go on";
    if (!lib.reports.error_file.empty())
        append_error_line(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    grMasterQuit(1);
    return -1;
}

short fail_with_error(short error_number) {
    library().reports.error_number = error_number;
    // A failure that only follows from the desktop's loss is reported as that loss.
    if (desktop_lost()) return end_on_lost_desktop();
    if (library().reports.error_mode == 1) grMasterQuit(1);
    return -1;
}

short fail_with_report(short error_number, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    // The number is there before the report can end the test.
    library().reports.error_number = error_number;
    if (desktop_lost()) return end_on_lost_desktop();
    fatal_text(text);
    return fail_with_error(error_number);
}

}  // namespace wr

using wr::vformat;

extern "C" {

#define WR_REPORT_FUNCTION(name, report)                                                      \
    void name(const char* format, ...) {                                                      \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        std::string text = vformat(format, args);                                             \
        va_end(args);                                                                         \
        report(text);                                                                         \
    }

WR_REPORT_FUNCTION(logIt, wr::log_text)
WR_REPORT_FUNCTION(_logIt, wr::log_text)
WR_REPORT_FUNCTION(gLogError, wr::error_text)
WR_REPORT_FUNCTION(_gLogError, wr::error_text)
#undef WR_REPORT_FUNCTION

// Error mode 3 formats nothing at all.
#define WR_FATAL_FUNCTION(name)                                                               \
    void name(const char* format, ...) {                                                      \
        if (wr::library().reports.error_mode == 3) return;                                    \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        std::string text = vformat(format, args);                                             \
        va_end(args);                                                                         \
        wr::fatal_text(text);                                                                 \
    }
WR_FATAL_FUNCTION(fatalError)
WR_FATAL_FUNCTION(_fatalError)
#undef WR_FATAL_FUNCTION

short tqSetErrorMode(short mode) {
    short previous = wr::library().reports.error_mode;
    wr::library().reports.error_mode = mode;
    return previous;
}
short tqGetErrorMode(void) { return wr::library().reports.error_mode; }
short tqSetErrno(short error_number) {
    short previous = wr::library().reports.error_number;
    wr::library().reports.error_number = error_number;
    return previous;
}
short tqGetErrno(void) { return wr::library().reports.error_number; }

}  // extern "C"
