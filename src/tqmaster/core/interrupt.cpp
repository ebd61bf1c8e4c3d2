// Ctrl+C and process-exit handling. The signal handler only writes a byte into a pipe; a
// waiting thread runs the shutdown, since a shutdown (files, sockets, the quit hook) is no
// work for a signal handler.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/session.h"

namespace tq {
namespace {

int interrupt_pipe[2] = {-1, -1};

extern "C" void on_interrupt_signal(int) {
    int saved = errno;
    char byte = 1;
    ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void wait_for_interrupts() {
    mark_helper_thread();
    for (;;) {
        char byte;
        ssize_t n = read(interrupt_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (master().startup.quitting) {
            // A second Ctrl+C while a shutdown runs ends the process at once.
            end_process(0);
        } else {
            session::interrupt();
            std::thread([] {
                mark_helper_thread();
                tqMasterQuit(1);
            }).detach();
        }
    }
}

extern "C" void on_process_exit() {
    if (!master().startup.quitting) tqMasterQuit(-99);
}

}  // namespace

void install_handlers() {
    auto &startup = master().startup;
    if (startup.handlers_installed) return;
    startup.handlers_installed = true;
    if (pipe2(interrupt_pipe, O_CLOEXEC) == 0) {
        struct sigaction action {};
        action.sa_handler = on_interrupt_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        std::thread(wait_for_interrupts).detach();
    }
    std::atexit(on_process_exit);
}

}  // namespace tq
