/* Waits up to a minute in short sleeps, as a test waiting for an application does; the
 * user's Shift ends it. */
#include <wyndrack.h>

void grMain(void) {
    int i;
    logIt("waiting\n");
    for (i = 0; i < 600; ++i) grSleep(100);
    logIt("no hot key\n");
    grMasterQuit(0);
}
