/* Looks up a window that never appears, under the error mode given as the last word of the
 * command line, with a one-second time-out, and logs what the call returned. */
#include <stdlib.h>
#include <wyndrack.h>

void grMain(void) {
    short mode = (short)atoi(tqGetArgv((short)(tqGetArgc() - 1)));
    DWORD start;
    HWND found;
    tqSetErrorMode(mode);
    grSetTimeOut(1);
    start = GetTickCount();
    found = grGetWindow("Nowhere", "NoClass", "Missing", 7);
    logIt("returned %s after %lu ms, error %d\n", found ? "a window" : "null",
          (unsigned long)(GetTickCount() - start), tqGetErrno());
    grMasterQuit(found ? 0 : 3);
}
