// Recording signals and waking the poll loop through a self-pipe (see signals.h).
#include "platform/signals/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace tq::signals {
namespace {

// Lock-free atomics: safe in a handler, and a library reads them on another thread.
std::atomic<bool> g_received[NSIG];
static_assert(std::atomic<bool>::is_always_lock_free);
int g_wake_read = -1;
int g_wake_write = -1;

void on_signal(int signal) {
    int saved = errno;
    g_received[signal].store(true);
    if (g_wake_write >= 0) {
        char byte = 0;
        [[maybe_unused]] ssize_t ignored = ::write(g_wake_write, &byte, 1);
    }
    errno = saved;
}

void close_pipe() {
    if (g_wake_read >= 0) ::close(g_wake_read);
    if (g_wake_write >= 0) ::close(g_wake_write);
    g_wake_read = g_wake_write = -1;
}

void open_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // signals still end blocking calls
    g_wake_read = ends[0];
    g_wake_write = ends[1];
}

void drain_pipe() {
    char bytes[64];
    while (g_wake_read >= 0 && ::read(g_wake_read, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void install(std::initializer_list<int> caught, std::initializer_list<int> ignored, Owner owner) {
    if (g_wake_read < 0) open_pipe();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_signal;
    action.sa_flags = owner == Owner::Library ? SA_RESTART : 0;
    for (int signal : caught) sigaction(signal, &action, nullptr);
    action.sa_handler = SIG_IGN;
    for (int signal : ignored) sigaction(signal, &action, nullptr);
    if (owner == Owner::Program) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    }
}

// What arrived before is kept: a signal sent right after the fork may already be recorded,
// and a parent that was asked to end has a child that should end too.
void reopen_after_fork() {
    close_pipe();
    open_pipe();
}

void reset_for_exec() {
    close_pipe();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool take(int signal) {
    return g_received[signal].exchange(false);
}

bool pending(int signal) {
    return g_received[signal].load();
}

bool stop_requested() {
    return pending(SIGTERM) || pending(SIGINT) || pending(SIGHUP);
}

int wait(pollfd *fds, int count, int timeout_ms) {
    std::vector<pollfd> all(fds, fds + count);
    all.push_back({g_wake_read, POLLIN, 0});
    int ready = ::poll(all.data(), all.size(), timeout_ms);
    for (int i = 0; i < count; ++i) fds[i].revents = ready > 0 ? all[i].revents : 0;
    if (ready <= 0) return 0;  // EINTR: a signal, recorded by its handler
    if (all.back().revents != 0) {
        drain_pipe();
        --ready;
    }
    return ready;
}

}  // namespace tq::signals
