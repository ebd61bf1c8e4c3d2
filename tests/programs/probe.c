/*
 * probe.c - a test program whose behaviour the start-up tests choose with --do=ACTION
 * (arguments that match no option keyword are left to the program).
 *
 *   quit            LowMasterInit, tqMasterQuit(0)
 *   myinit          MyMasterInit (no slave: help text and error 1039)
 *   wait            LowMasterInit, create the file named by --ready=PATH, wait for Ctrl+C
 *   hook-wait       as wait, with a quit hook that creates the file "in-hook" and returns
 *                   once the file "go" exists (both in the working directory)
 *   return          LowMasterInit, return 3 from main without tqMasterQuit
 *   restart         LowMasterInit, tqMasterQuit(-97), start again, tqMasterQuit(0)
 *   error-int       LowMasterInit, tqLogErrorInt(0, 6, "x.cfg") then MyMasterQuit(1060)
 *   fatal           LowMasterInit in error mode 3, tqFatalError("fatal %d", 7)
 *   quit-code       LowMasterInit, tqMasterQuit(5)
 *   hook-error      LowMasterInit with a quit hook that fails in error mode 1
 *   silent          LowMasterInit with the silent start-up flag, then tqMasterQuit(0)
 *   screen-wait     MyMasterInit (connects to /SLAVE=), creates --ready=PATH, then asks
 *                   for screens until the program is stopped
 *   rename          MyMasterInit (/SLAVE= or /LOCK=), tqChangeSAPStr(--name=NAME), then
 *                   tqMasterQuit(0), which unlocks what /LOCK= locked
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <tqmaster.h>

static const char *option(int argc, char **argv, const char *name) {
    size_t n = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, n) == 0) return argv[i] + n;
    return "";
}

static void waiting_hook(void) {
    FILE *in_hook = fopen("in-hook", "w");
    if (in_hook) fclose(in_hook);
    while (access("go", F_OK) != 0) usleep(2000);
}

static void failing_hook(void) {
    tqLogComment("hook ran\n");
    MyMasterQuit(1099);
}

int main(int argc, char **argv) {
    const char *action = option(argc, argv, "--do=");
    if (strcmp(action, "myinit") == 0) {
        MyMasterInit(argc, argv, NULL, "probe\n");
        return 9;
    }
    if (strcmp(action, "screen-wait") == 0) {
        if (MyMasterInit(argc, argv, NULL, "probe\n") != 0) return 8;
        FILE *ready = fopen(option(argc, argv, "--ready="), "w");
        if (ready) fclose(ready);
        for (;;) tqGetScreen();
    }
    if (strcmp(action, "rename") == 0) {
        if (MyMasterInit(argc, argv, NULL, "probe\n") != 0) return 8;
        if (tqChangeSAPStr(option(argc, argv, "--name=")) != 0) return 7;
        tqMasterQuit(0);
        return 0;
    }
    TQQUITHOOK hook = strcmp(action, "hook-error") == 0  ? failing_hook
                      : strcmp(action, "hook-wait") == 0 ? waiting_hook
                                                         : NULL;
    short flags = strcmp(action, "silent") == 0 ? TQ_STARTUP_SILENT : 0;
    if (LowMasterInit(argc, argv, hook, 1, "probe\nDescribes itself.\n", flags) != 0) return 8;

    if (strcmp(action, "wait") == 0 || strcmp(action, "hook-wait") == 0) {
        FILE *ready = fopen(option(argc, argv, "--ready="), "w");
        if (ready) fclose(ready);
        for (;;) pause();
    } else if (strcmp(action, "return") == 0) {
        return 3;
    } else if (strcmp(action, "restart") == 0) {
        tqMasterQuit(TQ_QUIT_RETURN_SUCCESS);
        if (LowMasterInit(argc, argv, NULL, 1, "probe\n", 0) != 0) return 7;
        tqLogComment("second run\n");
    } else if (strcmp(action, "error-int") == 0) {
        tqLogErrorInt(0, 6, "x.cfg");
        short result = MyMasterQuit(1060);
        tqLogComment("result %d errno %d\n", result, tqGetErrno());
    } else if (strcmp(action, "fatal") == 0) {
        tqSetErrorMode(3);
        tqFatalError("fatal %d", 7);
        return 6;
    } else if (strcmp(action, "quit-code") == 0) {
        tqMasterQuit(5);
        return 4;
    }
    tqMasterQuit(0);
    return 0;
}
