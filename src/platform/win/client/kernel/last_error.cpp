// GetLastError/SetLastError: one error code per thread.
#include <windows.h>

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError(void) {
    return last_error;
}

void SetLastError(DWORD error_code) {
    last_error = error_code;
}
