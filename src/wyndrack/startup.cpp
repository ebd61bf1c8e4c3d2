// Starting and ending a test: MasterInit reads the options and installs the hooks;
// grMasterQuit writes the finish line once and ends the process (in remote mode, without
// the exit flag, the agent's process goes on).
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "tqconfig.h"
#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/options.h"
#include "wyndrack/report_file.h"
#include "wyndrack/reporting.h"

namespace wr {
namespace {

constexpr const char* kRecorderClass = "Scrivel111222333";
// No caret blinks while a test runs, so that captured images stay stable.
constexpr UINT kTestBlinkTime = 65000;

std::vector<const char*> option_words() {
    const Arguments& args = library().args;
    std::vector<const char*> words;
    for (int i = 1; i < args.argc; ++i) words.push_back(args.argv[static_cast<std::size_t>(i)]);
    return words;
}

// Applies the options; a repeated /e or /l is reported (to the first file) and fails.
short apply_options(const StartOptions& options) {
    LibraryState& lib = library();
    lib.reports.error_file = options.error_file.substr(0, kFileNameSize - 1);
    lib.reports.log_file = options.log_file.substr(0, kFileNameSize - 1);
    if (options.quit_at_end) lib.exit_flag = true;
    if (options.duplicate_error) return fail_with_report(options.duplicate_error, "%s", options.duplicate_message);
    return 0;
}

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

short MasterInit(HWND test_window, short remote) {
    LibraryState& lib = library();
    lib.remote = false;
    if (FindWindow(kRecorderClass, nullptr)) {
        gLogError("You must exit (pm)scrivel before executing your test");
        ExitProcess(1);
    }
    if (InstallFilter() != 0) {
        gLogError("Unable to install hooks");
        ExitProcess(1);
    }
    lib.saved_blink_time = GetCaretBlinkTime();
    SetCaretBlinkTime(kTestBlinkTime);
    lib.test_window = test_window;
    lib.exit_flag = false;

    const StartOptions options = read_start_options(option_words());
    for (const std::string& note : options.notes) std::fprintf(stderr, "%s\n", note.c_str());
    // Not started yet: under error mode 1 a repeated option ends the process at once.
    if (apply_options(options) != 0) return -1;
    if (options.delete_old_files) {
        if (!lib.reports.error_file.empty()) ::unlink(lib.reports.error_file.c_str());
        if (!lib.reports.log_file.empty()) ::unlink(lib.reports.log_file.c_str());
    }
    if (!options.config_file.empty() && tqSetupConfigTable(options.config_file.c_str()) != 0)
        return -1;
    if (!remote) {
        const std::string now = log_time_text(std::time(nullptr));
        logIt("Began program %s on %s\n", lib.args.program_path.data(), now.c_str());
    }
    lib.initialised = true;
    lib.remote = remote != 0;
    if (!lib.remote && !options.keep_visible && test_window) ShowWindow(test_window, SW_HIDE);
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    return 0;
}

short grLowMasterInit(void) { return MasterInit(nullptr, 0); }

void grMasterQuit(short exit_code) {
    LibraryState& lib = library();
    if (!lib.initialised) ExitProcess(static_cast<UINT>(exit_code));
    if (!lib.quitting) {
        lib.quitting = true;
        if (!lib.remote && lib.test_window) SendMessage(lib.test_window, WR_MSG_LOG, 0, 0);
        const std::string now = log_time_text(std::time(nullptr));
        if (exit_code == 0)
            logIt("Program finished SUCCESSFULLY on %s\n", now.c_str());
        else
            logIt("Program finished UNSUCCESSFULLY on %s\n", now.c_str());
    }
    SetCaretBlinkTime(lib.saved_blink_time);
    if (lib.test_window) ShowWindow(lib.test_window, SW_SHOW);
    if (lib.remote && !lib.exit_flag) return;
    RemoveFilter();
    tq::config::release_config_state();
    if (!lib.exit_flag && lib.test_window) {
        SetForegroundWindow(lib.test_window);
        grSwitchProcess();
    }
    ExitProcess(static_cast<UINT>(exit_code));
}

void grSetExit(short flag) { library().exit_flag = flag != 0; }

void grEnableHotKey(short flag) { library().hot_key_enabled = flag != 0; }

const char* GetIDString(void) { return "WYNDRACKIDSTRING4"; }

BOOL LibMain(void) { return TRUE; }

}  // extern "C"
