/* Types into the key logger (its path and log file are the last two words of the command
 * line) for as long as it can, or, with the word "wait" before them, sleeps in the
 * library's waits after starting it; the test pauses it or ends its desktop meanwhile. */
#include <stdio.h>
#include <string.h>
#include <wyndrack.h>

void grMain(void) {
    char command[600];
    short argc = tqGetArgc();
    int waiting = strcmp(tqGetArgv((short)(argc - 3)), "wait") == 0;
    long i;
    snprintf(command, sizeof command, "%s /log %s", tqGetArgv((short)(argc - 2)),
             tqGetArgv((short)(argc - 1)));
    grStartApp(command);
    grActivateApp("Key Logger");
    logIt(waiting ? "waiting\n" : "typing\n");
    for (i = 0; i < 100000; ++i) {
        if (waiting)
            grSleep(100);
        else
            grType("Key Logger", "abcdefghijklmnopqrstuvwxyz");
    }
    logIt("never stopped\n");
    grMasterQuit(0);
}
