// Start-up and shutdown helpers shared by the start-up, shutdown and interrupt code, and the
// lock that keeps a Ctrl+C shutdown from running while a library call is in progress.
#pragma once

#include <mutex>
#include <string>

#include "tqmaster/core/master_state.h"

namespace tq {

// Ends the process with `status`, once: later requests return. Threads other than the main
// one end it without running exit handlers, so nothing is torn down under the main thread.
void end_process(int status);

// Marks the calling thread as one that must not run the process's exit handlers.
void mark_helper_thread();

// The local time formatted with "%c" (at most 59 characters).
std::string local_time_text();

// Installs the Ctrl+C and process-exit handlers (once per process).
void install_handlers();

// Held for the whole of every exported call (calls nest on one thread). The Ctrl+C shutdown
// takes it before it touches anything, so it runs only once the program's thread has left
// the library, and keeps that thread out until the process ends.
class LibraryCall {
  public:
    LibraryCall() : hold_(master().process.library_calls) {}

  private:
    std::lock_guard<std::recursive_mutex> hold_;
};

// For a wait on the slave inside a library call: true when Ctrl+C asked for a shutdown that
// is not running yet. The waiting thread then runs the shutdown itself (quit_on_interrupt).
bool interrupt_pending();
// Runs the Ctrl+C shutdown on the calling thread, which is inside the library; ends the
// process.
void quit_on_interrupt();

}  // namespace tq
