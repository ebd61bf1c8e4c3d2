/* main() for Win32 programs: connects to the desktop, then calls the program's WinMain with
 * the command line that WinExec passed (W32_CMDLINE) or, for a program started from a
 * shell, its arguments joined by blanks. Plain C, so that a C program links it without a
 * C++ runtime. */
#include <windows.h>

#include <stdlib.h>
#include <string.h>

/* Provided by the client library; it explains a failure itself. A weak reference, so that a
 * program also links against a library without it, which then has nothing to connect. */
extern int w32_connect_desktop(void) __attribute__((weak));

/* The command line in a buffer WinMain may write into, as programs do when they split it. */
static char *command_line(int argc, char **argv) {
    const char *passed = getenv("W32_CMDLINE");
    size_t length = 1;
    char *text;
    int i;
    if (passed) return strdup(passed);
    for (i = 1; i < argc; ++i) length += strlen(argv[i]) + 1;
    text = malloc(length);
    if (!text) return NULL;
    text[0] = '\0';
    for (i = 1; i < argc; ++i) {
        if (i > 1) strcat(text, " ");
        strcat(text, argv[i]);
    }
    return text;
}

static int show_command(void) {
    const char *passed = getenv("W32_SHOWCMD");
    char *end = NULL;
    long value;
    if (passed == NULL || *passed == '\0') return SW_SHOWNORMAL;
    value = strtol(passed, &end, 10);
    if (*end != '\0' || value < 0 || value > SW_MAX) return SW_SHOWNORMAL;
    return (int)value;
}

int main(int argc, char **argv) {
    char *text;
    int result;
    /* The connection reports its own failure (say, no W32_DESKTOP) on standard error. */
    if (w32_connect_desktop && w32_connect_desktop() != 0) return 1;
    text = command_line(argc, argv);
    if (!text) return 1;
    result = WinMain(GetModuleHandle(NULL), NULL, text, show_command());
    free(text);
    return result;
}
