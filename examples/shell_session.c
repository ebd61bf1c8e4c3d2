/*
 * shell_session.c - drives a shell on a Unix host through its terminal agent.
 *
 * It locks the agent whose advertised name matches /LOCK=, types two commands, waits for
 * what they print by reading the screen back, and logs the verdict. Keys typed before the
 * shell is ready wait in its terminal, so no prompt needs to be recognised first. The agent
 * is unlocked again when the program ends.
 *
 *   shell_session /LOCK=SAP* /LOG=shell.log
 */
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <tqmaster.h>

static const char *description =
    "shell_session\n"
    "Types shell commands on a terminal agent and checks their output.\n";

/* Fetches screens until `text` shows or `seconds` pass; 1 when it showed. */
static int wait_for_text(const char *text, int seconds) {
    time_t deadline = time(NULL) + seconds;
    do {
        if (tqGetScreen() != 0) return 0;
        if (strstr(tqGetScreenText(), text) != NULL) return 1;
        usleep(100 * 1000);
    } while (time(NULL) <= deadline);
    return 0;
}

/* Types a command and Enter, then waits for the text it should print. */
static int run_command(const char *command, const char *expected) {
    if (tqType("%s\n", command) != 0) return 0;
    if (!wait_for_text(expected, 15)) {
        tqLogError("\"%s\" did not print \"%s\"; the screen shows:\n%s\n", command, expected,
                   tqGetScreenText());
        return 0;
    }
    tqLogComment("\"%s\" printed \"%s\"\n", command, expected);
    return 1;
}

int main(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, description) != 0) return 1;
    int ok = run_command("printf 'x%.0s' 1 2 3; echo", "xxx") &&
             run_command("echo done-$((6*7))", "done-42");
    tqMasterQuit(ok ? 0 : 1);
    return 0;
}
