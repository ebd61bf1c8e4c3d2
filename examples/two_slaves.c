/*
 * two_slaves.c - locks two advertised slaves by name, types on each, and logs what each
 * screen shows afterwards. The slaves are unlocked again when the program ends.
 *
 *   two_slaves /LOCK=LAB-A* --second=LAB-B* /LOG=run.log
 *
 * /LOCK locks the first slave whose advertised name matches and makes it current; the
 * second is locked by the program itself. The directory daemon is found through
 * TQ_DIRECTORY (default 127.0.0.1).
 */
#include <stdio.h>
#include <string.h>

#include <tqmaster.h>

static const char *description =
    "two_slaves\n"
    "Types on two locked slaves and logs their screens.\n";

static const char *option(int argc, char **argv, const char *name) {
    size_t n = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, n) == 0) return argv[i] + n;
    return "";
}

/* The first screen row, its first attribute and the cursor, as the master decoded them. */
static void log_screen(const char *label) {
    const char *text = tqGetScreenText();
    const unsigned char *attributes = tqGetScreenAttributes();
    int columns = tqGetSlaveColumns();
    char first_row[257];
    snprintf(first_row, sizeof first_row, "%.*s", columns, text ? text : "");
    StripSpaces(first_row);
    tqLogComment("%s: row 0 \"%s\" attribute 0x%02X cursor %d,%d\n", label, first_row,
                 attributes ? attributes[0] : 0, tqGetCursorX(), tqGetCursorY());
}

int main(int argc, char **argv) {
    const char *second = option(argc, argv, "--second=");
    if (MyMasterInit(argc, argv, NULL, description) != 0) return 1;

    tqType("hello");
    log_screen("first");

    if (tqLockSlaves(second, 1, 0) != 1) tqMasterQuit(1);
    short other = tqTryToGetFirstSlaveIDUsingName(second);
    if (other == -1 || tqSwitchSlave(other) != 0) tqMasterQuit(1);
    tqType("world");
    log_screen("second");

    tqMasterQuit(0);
    return 0;
}
