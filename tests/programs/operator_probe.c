/*
 * operator_probe.c - a test program for the operator's tests, its behaviour chosen with
 * --do=ACTION (arguments that match no option keyword are left to the program).
 *
 *   drive-all     MyMasterInit with the slaves of the node file; on every registered slave:
 *                 switch to it, print "slave N NAME" and its first screen row, then quit
 *   hold          MyMasterInit (/SLAVE= or /LOCK=), create --ready=PATH, then wait until
 *                 the program is ended
 *   wait-reply    MyMasterInit (/SLAVE=) in error mode 2, create --ready=PATH, wait for the
 *                 file --go=PATH, ask for a screen and print "screen N errno E", then quit
 *   log-errors    LowMasterInit in error mode 2: comments and error lines holding markup,
 *                 control characters and bytes that are no UTF-8, then tqMasterQuit(1)
 *   log-clean     LowMasterInit, one comment, tqMasterQuit(0)
 *   no-quit       LowMasterInit, one comment, then returns 0 from main without tqMasterQuit
 */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <tqmaster.h>

static const char *option(int argc, char **argv, const char *name) {
    size_t n = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, n) == 0) return argv[i] + n;
    return "";
}

static void touch(const char *path) {
    FILE *file = fopen(path, "w");
    if (file) fclose(file);
}

/* Waits for the file to appear, at most `seconds`; 1 when it did. */
static int wait_for_file(const char *path, int seconds) {
    struct timespec pause = {0, 10 * 1000 * 1000};
    for (int round = 0; round < seconds * 100; ++round) {
        if (access(path, F_OK) == 0) return 1;
        nanosleep(&pause, NULL);
    }
    return 0;
}

static int drive_all(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, "operator probe\n") != 0) return 8;
    char name[48];
    for (short index = tqTryToGetFirstSlaveID(NULL, NULL, NULL, NULL, NULL, NULL); index != -1;
         index = tqTryToGetNextSlaveID(index, NULL, NULL, NULL, NULL, NULL, NULL)) {
        if (tqSwitchSlave(index) != 0) return 7;
        tqGetSlaveName(index, name);
        tqLogComment("slave %d %s: %.40s\n", index, name, tqGetScreenText());
    }
    tqMasterQuit(0);
    return 0;
}

int main(int argc, char **argv) {
    const char *action = option(argc, argv, "--do=");
    if (strcmp(action, "drive-all") == 0) return drive_all(argc, argv);
    if (strcmp(action, "hold") == 0) {
        if (MyMasterInit(argc, argv, NULL, "operator probe\n") != 0) return 8;
        touch(option(argc, argv, "--ready="));
        for (;;) pause();
    }
    if (strcmp(action, "wait-reply") == 0) {
        if (MyMasterInit(argc, argv, NULL, "operator probe\n") != 0) return 8;
        tqSetErrorMode(2);
        touch(option(argc, argv, "--ready="));
        if (!wait_for_file(option(argc, argv, "--go="), 60)) return 6;
        short result = tqGetScreen();
        tqLogComment("screen %d errno %d\n", result, tqGetErrno());
        tqMasterQuit(result == 0 ? 0 : 1);
        return 0;
    }
    if (LowMasterInit(argc, argv, NULL, 1, "operator probe\n", 0) != 0) return 8;
    if (strcmp(action, "log-errors") == 0) {
        tqSetErrorMode(2);
        tqLogComment("screen row: <menu> & \"Quit\" \x1b[7m\xb3 \xc4\xc4 \xe2\x94\x80 ]]>\n");
        tqLogErrorInt(0, 6, "report <1> & \"2\" \x01\x7f\xff.cfg");
        tqLogError("Expected \"Ready\" on the screen, found \x1b[0m\xfe</failure>\n");
        tqMasterQuit(1);
        return 0;
    }
    if (strcmp(action, "no-quit") == 0) {
        tqLogComment("returning without an end line\n");
        return 0;
    }
    if (strcmp(action, "log-clean") == 0) {
        tqLogComment("all checks passed\n");
        tqMasterQuit(0);
        return 0;
    }
    return 9;
}
