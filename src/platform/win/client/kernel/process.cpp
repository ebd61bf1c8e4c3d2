// The calling process and thread: ids, the pseudo handle, and the process-wide settings
// that the layer accepts without acting on them (priority class, error mode).
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>

namespace {
// What GetCurrentProcess returns: a constant that stands for "this process".
HANDLE const current_process_pseudo_handle = INVALID_HANDLE_VALUE;

std::atomic<UINT> error_mode{0};
}  // namespace

DWORD GetCurrentProcessId(void) {
    return DWORD(getpid());
}

DWORD GetCurrentThreadId(void) {
    return DWORD(gettid());
}

HANDLE GetCurrentProcess(void) {
    return current_process_pseudo_handle;
}

BOOL SetPriorityClass(HANDLE process, DWORD priority_class) {
    // Accepted and ignored: a test program must never get real-time scheduling.
    (void)process;
    switch (priority_class) {
        case NORMAL_PRIORITY_CLASS:
        case IDLE_PRIORITY_CLASS:
        case HIGH_PRIORITY_CLASS:
        case REALTIME_PRIORITY_CLASS:
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

UINT SetErrorMode(UINT mode) {
    return error_mode.exchange(mode);
}

void ExitProcess(UINT exit_code) {
    exit(int(exit_code));
}
