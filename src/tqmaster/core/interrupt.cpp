// Ctrl+C and process-exit handling. The signal is only recorded (the shared signal state
// wakes a waiting thread through its pipe); that thread takes it. The shutdown then runs once, on one thread, never beside a library
// call: a program waiting for its slave notices the request within one wait step and shuts
// down on its own thread; a program outside the library (idle, or in its own code) is
// shut down on a thread of the library's, which first takes the library-call lock.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/signals/signals.h"
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"

namespace tq {
namespace {

void shut_down_once_the_library_is_free() {
    mark_helper_thread();
    LibraryCall call;  // waits for the program's thread to leave the library
    if (master().process.quitting) return;  // it quit on its own meanwhile
    tqMasterQuit(1);
}

// Said on the first Ctrl+C that finds a shutdown pending or running. Written straight to the
// standard error: the shutdown's thread may be closing the log files and catalogues.
constexpr char kShutdownUnderWay[] =
    "Shutting down; press Ctrl+C again to end at once, leaving locked slaves locked.\n";

void wait_for_interrupts() {
    mark_helper_thread();
    auto &process = master().process;
    bool repeated = false;
    for (;;) {
        signals::wait_for_signal(-1);
        if (!signals::take(SIGINT)) continue;
        if (!process.quitting && !process.interrupted.exchange(true)) {
            std::thread(shut_down_once_the_library_is_free).detach();
        } else if (!repeated) {
            // A double press is one request: the shutdown asked for (or running) goes on, so
            // the slaves are unlocked and the end line and results are written.
            repeated = true;
            [[maybe_unused]] ssize_t ignored =
                ::write(STDERR_FILENO, kShutdownUnderWay, sizeof kShutdownUnderWay - 1);
        } else {
            // Asked again: the way out of a shutdown that hangs. It did not finish, so the
            // status says failure.
            end_process(1);
        }
    }
}

// The library stays closed from here on: a Ctrl+C shutdown must not start while the
// process's exit handlers and destructors run.
extern "C" void on_process_exit() {
    master().process.library_calls.lock();
    if (!master().process.quitting) tqMasterQuit(-99);
}

}  // namespace

bool interrupt_pending() {
    const auto &process = master().process;
    return process.interrupted && !process.quitting;
}

void quit_on_interrupt() { tqMasterQuit(1); }

void install_handlers() {
    auto &process = master().process;
    if (process.handlers_installed) return;
    process.handlers_installed = true;
    signals::install({SIGINT}, {}, signals::Owner::Library);
    std::thread(wait_for_interrupts).detach();
    std::atexit(on_process_exit);
}

}  // namespace tq
