/* Calls with bad input under error mode 2: each is logged with its result and error number,
 * and the test goes on. */
#include <string.h>
#include <wyndrack.h>

static void outcome(const char *name, short result) {
    logIt("%s result %d error %d\n", name, result, tqGetErrno());
    tqSetErrno(0);
}

void grMain(void) {
    WNDCLASS wc;
    HWND doomed;
    char long_text[400];
    char empty_format[1] = ""; /* not a literal: a literal empty format draws a warning */
    tqSetErrorMode(2);
    grSetTimeOut(1);

    outcome("type-without-focus", grType(NULL, "abc"));
    outcome("empty-type-without-focus", grType(NULL, "%s", ""));
    /* An empty format plays nothing, but still needs a focus window. */
    outcome("empty-format-without-focus", grType(NULL, empty_format));
    outcome("empty-format-without-focus-named", grType("Typing target", empty_format));
    outcome("shift-type-unknown-code", grShiftTypeInt(NULL, SHIFT_ON, 300));
    outcome("type-unknown-code", grTypeInt(NULL, 999));
    outcome("mouse-operation-0", grScreenMouse(0, 10, 10));
    outcome("mouse-operation-14", grScreenMouse(14, 10, 10));
    outcome("drag-button-13", grScreenDrag(13, 0, 0, 10, 10));
    outcome("drag-button-17", grScreenDrag(17, 0, 0, 10, 10));

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Doomed";
    RegisterClass(&wc);
    doomed = CreateWindow("Doomed", "Doomed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80,
                          NULL, NULL, NULL, NULL);
    outcome("found-before-death", grGetWindow(NULL, "Doomed", "Doomed", 0) == doomed ? 0 : -1);
    DestroyWindow(doomed);
    outcome("click-dead-window", grGenClientMouse(doomed, LEFTMOUSE_CLICK, 5, 5));
    outcome("drag-dead-window", grGenWindowDrag(doomed, LEFT_BUTTON, 1, 1, 5, 5));
    outcome("rect-dead-window", grGenGetWindowRect(doomed, NULL, NULL, NULL, NULL));
    outcome("area-dead-window", grGenWindowAreaMouse(doomed, LEFTMOUSE_CLICK, HTCAPTION));

    /* With the focus somewhere: a text beyond the 300-byte buffer is refused whole. */
    doomed = CreateWindow("Doomed", "Typing target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                          100, 80, NULL, NULL, NULL, NULL);
    SetForegroundWindow(doomed);
    SetFocus(doomed);
    grSleep(200);
    memset(long_text, 'a', sizeof long_text - 1);
    long_text[sizeof long_text - 1] = '\0';
    outcome("type-over-long", grType(NULL, "%s", long_text));
    outcome("type-too-many-events", grType(NULL, "%.200s", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    outcome("type-wrong-window", grType("Elsewhere", "abc"));
    outcome("type-right-window", grType("Typing target", "abc"));
    outcome("empty-format-with-focus", grType(NULL, empty_format));
    /* Nothing to type: the window text is not even checked. */
    outcome("empty-format-wrong-window", grType("Elsewhere", empty_format));
    grMasterQuit(0);
}
