/*
 * first_test.c - a first Tarquill test program.
 *
 * It starts the runtime with the options of its command line, logs each row of the
 * "Login" table of the config file named with /CONFIG=, and ends with its end line.
 *
 *   first_test /LOG=run.log /ERR=run.err /CONFIG=logins.cfg
 *
 * With `--fail=N` it then looks up a template the config file does not declare, in error
 * mode N: mode 1 ends the program with status 1, mode 2 logs the error and goes on, mode 3
 * goes on silently.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tqmaster.h>

static const char *description =
    "first_test\n"
    "Logs the rows of the Login table of a config file.\n";

static void log_logins(void) {
    /* Copy forms: the value pointer of the library is overwritten by the next look-up. */
    char user[64], password[64];
    const char *row = tqTryToGetFirstData("Login", "user", user, sizeof user);
    while (row != NULL) {
        tqGetCurrentData("Login", "password", password, sizeof password);
        tqLogComment("login %s with a password of %u characters\n", user,
                     (unsigned)strlen(password));
        row = tqTryToGetNextData("Login", "user", user, sizeof user);
    }
}

static int failure_mode(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--fail=", 7) == 0) return atoi(argv[i] + 7);
    }
    return 0;
}

int main(int argc, char **argv) {
    if (LowMasterInit(argc, argv, NULL, 1, description, 0) != 0) return 1;
    if (tqGetConfigFileName()[0] != '\0') log_logins();

    int mode = failure_mode(argc, argv);
    if (mode != 0) {
        tqSetErrorMode((short)mode);
        if (tqGetFirstTableData("NoSuchTable", "user") == NULL) {
            tqLogComment("lookup failed with error %d\n", tqGetErrno());
        }
    }
    tqMasterQuit(0);
    return 0;
}
