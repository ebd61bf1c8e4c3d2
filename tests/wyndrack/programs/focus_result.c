/* The focus-setting calls answer a short result that a test can test: 0 when the focus was
 * given (or was already there), and for the plain form -1 when the look-up fails. Each case
 * is logged as "NAME ok" or "NAME FAILED"; failures return under error mode 2. */
#include <wyndrack.h>

#define TITLE "Focus Results"

static void expect(const char *name, int condition) {
    logIt("%s %s\n", name, condition ? "ok" : "FAILED");
}

void grMain(void) {
    WNDCLASS wc = {0};
    HWND frame, first, second;
    tqSetErrorMode(2);
    grSetTimeOut(1);
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FocusFrame";
    RegisterClass(&wc);
    frame = CreateWindow("FocusFrame", TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 240, 120,
                         NULL, NULL, NULL, NULL);
    first = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 24, frame,
                         (HMENU)11, NULL, NULL);
    second = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 100, 24, frame,
                          (HMENU)12, NULL, NULL);

    /* The result is used as a short: this only compiles with that declaration. */
    expect("gen-gives-focus", grGenSetFocusToWindow(second) == 0 && GetFocus() == second);
    expect("gen-focus-recorded", grQueryFocus() == second);
    expect("gen-already-there", grGenSetFocusToWindow(second) == 0 && GetFocus() == second);
    expect("gen-focus-inside", grGenSetFocusToWindow(frame) == 0 && GetFocus() == second);
    expect("plain-gives-focus", grSetFocusToWindow(TITLE, "Edit", NULL, 11) == 0 && GetFocus() == first);
    expect("plain-look-up-fails", grSetFocusToWindow(TITLE, "Edit", NULL, 99) == -1 &&
                                      tqGetErrno() == 1100 && GetFocus() == first);
    tqSetErrno(0);
    {
        /* The result stored as the short it is declared. */
        short result = grGenSetFocusToWindow(second);
        expect("gen-result-short", result == 0 && GetFocus() == second);
    }
    grMasterQuit(0);
}
