// Start-up and shutdown helpers shared by the start-up, shutdown and interrupt code.
#pragma once

#include <string>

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

}  // namespace tq
