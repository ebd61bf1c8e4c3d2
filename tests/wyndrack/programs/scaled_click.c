/* Recorded at 640 x 480, played on the desktop's own size: clicks in the key logger (its
 * path and log file are the last two words of the command line) land at scaled points. */
#include <stdio.h>
#include <wyndrack.h>

void grMain(void) {
    char command[600];
    short argc = tqGetArgc();
    tqSetErrorMode(2);
    snprintf(command, sizeof command, "%s /log %s", tqGetArgv((short)(argc - 2)),
             tqGetArgv((short)(argc - 1)));
    grStartApp(command);
    grActivateApp("Key Logger");
    grSetBaseResolution(640, 480);
    logIt("scaled %d\n", grClientMouse("Key Logger", NULL, NULL, 1, LEFTMOUSE_CLICK, 10, 15));
    /* Screen coordinates are never scaled. */
    {
        short x = 0, y = 0;
        grGetClientRect("Key Logger", NULL, NULL, 1, &x, &y, NULL, NULL);
        logIt("screen %d\n", grScreenMouse(RIGHTMOUSE_CLICK, (short)(x + 7), (short)(y + 9)));
    }
    grSetBaseResolution(640, 0);
    logIt("unscaled %d\n", grClientMouse("Key Logger", NULL, NULL, 1, MIDDLEMOUSE_CLICK, 11, 13));
    grMasterQuit(0);
}
