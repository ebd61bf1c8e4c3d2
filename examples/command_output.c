/*
 * command_output.c - finds what a shell command printed, between two prompts.
 *
 * It first gives the shell the prompt the library knows for a Unix host, "$ " (PS1), so it
 * works whatever prompt the user's shell shows ("#" for root, "user@host:~$" and the like).
 * It types a command once that prompt stands before the cursor, waits for its output
 * and for the next prompt, takes the lines between the two prompts as the defined window,
 * and looks for the output there: once as plain text and once as a wildcard phrase that
 * runs from one line into the next. Then it clears the terminal and waits for the output
 * to go.
 *
 *   command_output /SLAVE=00000000/00007F000001 /LOG=output.log
 */
#include <time.h>
#include <unistd.h>

#include <tqmaster.h>

static const char *description =
    "command_output\n"
    "Finds a command's output between two shell prompts.\n";

/* Fetches screens until the cursor stands at a prompt again; 1 when it does in time. */
static int wait_for_prompt(int seconds) {
    time_t deadline = time(NULL) + seconds;
    while (!tqCursorIsAtPrompt()) {
        if (time(NULL) > deadline) return 0;
        usleep(100 * 1000);
        if (tqGetScreen() != 0) return 0;
    }
    return 1;
}

static int check(const char *what, int found, int expected) {
    tqLogComment("%s: %s\n", what, found == expected ? "as expected" : "WRONG");
    return found == expected;
}

int main(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, description) != 0) return 1;
    tqSetTimeOut(15);
    /* Typed at once: keys wait in the terminal until the shell reads them. */
    if (tqType("PS1='$ '\n") != 0) return 1;
    /* The "%d" goes to the shell as typed: the command text is not formatted twice. */
    int ok = tqCmdType("$", "%s\n", "printf 'first line\\nsecond: %d\\n' 42") == 0 &&
             tqWaitForScreen("second: 42", 15) == 0 && wait_for_prompt(15) &&
             tqDefineWindowBetweenPrompts() == 0;
    if (ok) {
        tqLogComment("the window starts with \"%.10s\"\n", tqGetWindowText());
        ok = check("plain text", tqWindowContainsString("second: %d", 42), 1) &
             check("plain text in other case", tqWindowContainsString("SECOND: 42"), 0) &
             check("phrase across the line break",
                   tqWindowContainsPhrase("F?RST*\nsecond: %d", 42), 1) &
             check("the typed command is not in the window",
                   tqWindowContainsString("printf"), 0);
        /* Clearing the terminal takes the output away again. */
        ok &= check("output gone after clear",
                    tqCmdType("$", "clear\n") == 0 && tqWaitUntilGone("second: 42", 15) == 0,
                    1);
    }
    tqMasterQuit(ok ? 0 : 1);
    return 0;
}
