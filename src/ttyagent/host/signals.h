// The agent's process-wide signal state, kept in this one place: which signals arrived, and
// a self-pipe that wakes the process's poll loop. Handlers only record; every decision is
// taken in the loops. Each process of the agent opens its own pipe right after fork, so a
// signal to one process never wakes another.
#pragma once

#include <poll.h>

#include <chrono>
#include <initializer_list>

namespace tq::ttyagent::signals {

// Catches `caught` (recorded, no SA_RESTART: blocking calls return EINTR) and ignores
// `ignored`; opens the wake pipe when the process has none. Unblocks every signal, since a
// caller may have started the agent with some of them blocked.
void install(std::initializer_list<int> caught, std::initializer_list<int> ignored = {});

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

}  // namespace tq::ttyagent::signals
