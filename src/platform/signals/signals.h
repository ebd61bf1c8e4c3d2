// The process-wide signal state, kept in this one place for every program and library of
// the system: which signals arrived, and a self-pipe that wakes a poll loop. Handlers only
// record; every decision is taken in the loops (or on a thread that waits for them), never
// inside a handler. A process that forks opens a pipe of its own right after the fork, so a
// signal to one process never wakes another.
#pragma once

#include <poll.h>

#include <initializer_list>

namespace tq::signals {

// Who owns the process's signals.
enum class Owner {
    // A program of ours: blocking calls return EINTR (no SA_RESTART), and every signal is
    // unblocked, since a caller may have started it with some of them blocked.
    Program,
    // A library inside someone else's program: interrupted calls restart, and the program's
    // signal mask is left as it is.
    Library,
};

// Catches `caught` (recorded) and ignores `ignored`; opens the wake pipe when the process
// has none.
void install(std::initializer_list<int> caught, std::initializer_list<int> ignored = {},
             Owner owner = Owner::Program);

// In a new process: a wake pipe of its own.
void reopen_after_fork();

// Before executing another program: default dispositions and no wake pipe.
void reset_for_exec();

// Whether `signal` arrived since the last take; clears it.
bool take(int signal);
// Whether `signal` arrived, without clearing it.
bool pending(int signal);
// Whether the process was asked to end: SIGTERM, SIGINT or SIGHUP arrived.
bool stop_requested();

// Waits for any of `fds` or a caught signal, up to timeout_ms (-1: without limit). Returns
// the number of ready entries of `fds` (0 when woken by a signal or the time ran out); the
// revents of `fds` are filled either way.
int wait(pollfd *fds, int count, int timeout_ms);
inline int wait_for_signal(int timeout_ms) {
    return wait(nullptr, 0, timeout_ms);
}

}  // namespace tq::signals
