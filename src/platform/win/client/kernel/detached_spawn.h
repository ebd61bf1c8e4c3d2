// Starting a program as a process of its own, not a child of the caller.
#pragma once

namespace w32::kernel {

// Runs `path` with `argv` and `envp` through an intermediate process that ends at once, so
// the program is adopted by init and never becomes the caller's zombie. The program gets
// standard input, output and error, no other descriptors, the default signal dispositions
// and an empty signal mask. Returns 0 once the program runs, else the errno of the fork or
// exec that failed (reported back through a close-on-exec pipe).
int spawn_detached(const char *path, char *const argv[], char *const envp[]);

}  // namespace w32::kernel
