// GlobalAlloc and friends, over the process's global memory table.
#include <windows.h>

#include "global_table.h"

using w32::kernel::global_table;

// Every Global* call forwards to the one table for the process, which takes its own mutex.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    return global_table().allocate(flags, bytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    return global_table().reallocate(memory, bytes, flags);
}

LPVOID GlobalLock(HGLOBAL memory) {
    return global_table().lock(memory);
}

BOOL GlobalUnlock(HGLOBAL memory) {
    return global_table().unlock(memory);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    return global_table().release(memory);
}

SIZE_T GlobalSize(HGLOBAL memory) {
    return global_table().size(memory);
}

UINT GlobalFlags(HGLOBAL memory) {
    return global_table().flags(memory);
}

// Maps a block's data pointer back to its handle.
HGLOBAL GlobalHandle(LPCVOID memory) {
    return global_table().handle_of(memory);
}
