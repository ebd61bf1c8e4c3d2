// The pseudo-terminal the user's shell runs on: the master side every process of the agent
// shares (output reads it, input and the communications process type into it), and the
// slave side the shell process opens as its controlling terminal.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <span>
#include <string>

#include "platform/net/unique_fd.h"

namespace tq::ttyagent {

using net::UniqueFd;

// The master, close-on-exec and not the agent's controlling terminal; invalid with errno set
// on failure.
UniqueFd open_pty_master();

// In the shell process, after it started a session of its own: grants, unlocks and opens the
// slave, which becomes the session's controlling terminal, and applies `modes` (unless null)
// and `size`. On failure returns an invalid fd, errno set and `label` naming the step for
// the error text.
UniqueFd open_pty_slave(int master, const termios *modes, const winsize &size, std::string &label);

void set_window_size(int fd, const winsize &size);

// Writes all of `bytes`, going on after interruptions unless `give_up` says otherwise.
// False when the write failed or was given up.
bool write_all(int fd, std::span<const char> bytes, bool (*give_up)() = nullptr);

}  // namespace tq::ttyagent
