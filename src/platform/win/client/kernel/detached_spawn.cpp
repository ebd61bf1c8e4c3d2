// The double fork with an exec-failure pipe. Between fork and exec only async-signal-safe
// calls are made: the caller may have other threads.
#include "detached_spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace w32::kernel {
namespace {

[[noreturn]] void report_and_exit(int fd, int error) {
    ssize_t ignored = write(fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

[[noreturn]] void become_program(int report_fd, const char *path, char *const argv[],
                                 char *const envp[]) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        sigaction(signal_number, &default_action, nullptr);
    // Descriptors the caller did not mark close-on-exec (the desktop connection, files)
    // stay with the caller. The report pipe is already close-on-exec.
    close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    execve(path, argv, envp);
    report_and_exit(report_fd, errno);
}

}  // namespace

int spawn_detached(const char *path, char *const argv[], char *const envp[]) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t middle = fork();
    if (middle < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (middle == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program < 0) report_and_exit(report[1], errno);
        if (program == 0) become_program(report[1], path, argv, envp);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // End of file without a report: the exec succeeded and closed the pipe.
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == ssize_t(sizeof error) ? error : 0;
}

}  // namespace w32::kernel
