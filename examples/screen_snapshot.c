/*
 * screen_snapshot.c - a regression check of a shell command's screen against a stored one.
 *
 * The first run stores the screen the command leaves in the snap file screens.snp; every
 * later run shows the screen again and waits (three tries, a second apart) for it to equal
 * the stored one. A run that finds a different screen ends with the library's error line,
 * which names a text file with both screens side by side; the snap file keeps the screen
 * that was compared beside the stored one (tqsnap --diff 0 screens.snp shows it again).
 *
 *   screen_snapshot /SLAVE=00000000/00007F000001 /LOG=snapshot.log
 *
 * It first gives the shell the prompt the library knows for a Unix host, "$ " (PS1), so the
 * screen is the same whatever prompt the user's shell shows ("#" for root and the like).
 *
 * SNAPSHOT_WORD (default STABLE) is the word the command prints: another word makes a
 * different screen.
 */
#include <stdio.h>
#include <stdlib.h>
#include <tqmaster.h>
#include <unistd.h>

static const char *description =
    "screen_snapshot\n"
    "Stores a command's screen on the first run and compares with it on later runs.\n";

static const char *snap_file = "screens.snp";

int main(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, description) != 0) return 1;
    tqSetTimeOut(15);
    const char *word = getenv("SNAPSHOT_WORD");
    if (!word || !*word) word = "STABLE";
    if (tqType("PS1='$ '\n") != 0) return 1;
    /* The screen is cleared first, so every run leaves the same screen: the output on the
     * first row, the next prompt at the start of the second. The wait is for both (the rows
     * of the screen text follow each other without a separator); the quotes keep the typed
     * command from holding that text. */
    if (tqCmdType("$", "printf '\\033[H\\033[2J'; echo snapshot of the' 'day: %s\n", word) != 0)
        return 1;
    char line[100], awaited[400];
    snprintf(line, sizeof line, "snapshot of the day: %s", word);
    snprintf(awaited, sizeof awaited, "%-*s$ ", (int)tqGetSlaveColumns(), line);
    if (tqWaitForScreen(awaited, 15) != 0) return 1;
    if (access(snap_file, F_OK) != 0) {
        if (tqCreateSnapFile(snap_file) != 0) return 1;
        short number = tqWriteWindowToFile(
            snap_file, -1, tqGetScreenText(), NULL, tqGetScreenAttributes(), NULL, 0, 0,
            (unsigned char)tqGetSlaveColumns(), (unsigned char)tqGetSlaveRows());
        if (number < 0) return 1;
        tqLogComment("stored the screen as screen %d\n", number);
    } else {
        /* In the ending error mode a screen that never matches ends the program here. */
        if (tqWaitForSyncScreen(snap_file, 0, 1, 3) != 0) return 1;
        tqLogComment("the screen matches screen 0\n");
    }
    tqMasterQuit(0);
    return 0;
}
