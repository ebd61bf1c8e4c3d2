// Shutdown: the end line, the quit hook, unlocking the slaves this program locked, the
// clean-up of everything the library holds, and the one guarded process exit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/locale/zvloc.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/junit_results.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "config/config_state.h"

namespace tq {
namespace {

thread_local bool helper_thread = false;

bool returns_to_caller(int code) { return code == -97 || code == -98 || code == -99; }

// Writes the end line; returns its message number (0: none).
int write_end_line(int code, const std::string &now) {
    if (code == -99) return 0;
    int number = 0;
    if (code == 1 || code == -98 || master().startup.comparison_failed) {
        number = 105;
    } else if (code == 0 || code == -97) {
        number = 106;
    }
    if (number) log_library_text(message(number, {now.c_str()}));
    return number;
}

// Closes the log and error files (a shared stream once) and falls back to the standard
// streams.
void close_log_files() {
    auto &reporting = master().reporting;
    std::FILE *log = reporting.log;
    std::FILE *error = reporting.error;
    if (log && log != stdout && log != stderr) std::fclose(log);
    if (error && error != log && error != stdout && error != stderr) std::fclose(error);
    reporting.log = nullptr;
    reporting.error = nullptr;
}

void clean_up() {
    session::close_endpoint();
    close_log_files();
    master().keyboard_table.clear();
    master().keyboard_table.shrink_to_fit();
    master().keyboard = KeyboardState{};
    DeRegisterAllSlaves();
    config::release_config_state();
    catalogue::close_all();
    master().screen = ScreenImage{};
    master().snap_file = SnapFileState{};
    tqShutDownConnection();
}

}  // namespace

void mark_helper_thread() { helper_thread = true; }

void end_process(int status) {
    if (master().process.exited.exchange(true)) return;
    std::fflush(nullptr);
    if (helper_thread) _exit(status);
    std::exit(status);
}

std::string local_time_text() {
    char buffer[60] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    locale::ZVLstrftime(buffer, sizeof buffer, "%c", &local);
    return buffer;
}

}  // namespace tq

using tq::master;

extern "C" {

short MyMasterQuit(short error_number) {
    tq::LibraryCall call;
    master().reporting.error_number = error_number;
    if (master().reporting.error_mode == 1) tqMasterQuit(1);
    return -1;
}

short tqMasterQuit(int code) {
    // Like every call, the shutdown holds the library-call lock, so one runs at a time; the
    // same thread may re-enter (an error inside the quit hook or the unlocking).
    tq::LibraryCall call;
    auto &startup = master().startup;
    auto &process = master().process;
    process.quitting = true;
    std::string now = tq::local_time_text();
    if (startup.in_quit) {
        tq::results::finish(tq::write_end_line(code, now), now, code);
        tq::clean_up();
        tq::end_process(code);
        return 0;
    }
    startup.in_quit = true;
    if (startup.directory_saved) {
        if (chdir(startup.saved_directory.c_str()) != 0) {
            // The directory is gone; the shutdown goes on from where the process stands.
        }
        startup.directory_saved = false;
    }
    if (startup.quit_hook) startup.quit_hook();
    int end_line = tq::write_end_line(code, now);
    tqUnlockSlaves();
    // After the unlocking, whose failures are part of the run.
    tq::results::finish(end_line, now, code);
    tq::clean_up();
    if (!tq::returns_to_caller(code)) tq::end_process(code);
    startup.in_quit = false;
    process.quitting = false;
    return 0;
}

}  // extern "C"
