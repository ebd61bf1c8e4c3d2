// Ctrl+C and process-exit handling. The signal is only recorded (the shared signal state
// wakes a waiting thread through its pipe); that thread takes it. The shutdown then runs once, on one thread, never beside a library
// call: a program waiting for its slave notices the request within one wait step and shuts
// down on its own thread; a program outside the library (idle, or in its own code) is
// shut down on a thread of the library's, which first takes the library-call lock.
#include <signal.h>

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

void wait_for_interrupts() {
    mark_helper_thread();
    auto &process = master().process;
    for (;;) {
        signals::wait_for_signal(-1);
        if (!signals::take(SIGINT)) continue;
        if (process.quitting || process.interrupted.exchange(true)) {
            // A second Ctrl+C while a shutdown runs (or waits to run) ends the process at once.
            end_process(0);
        } else {
            std::thread(shut_down_once_the_library_is_free).detach();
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
