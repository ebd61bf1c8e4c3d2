/* Window look-ups against the frames application (its path is the last word of the command
 * line): each case is logged as "NAME ok" or "NAME FAILED". Failures return under error
 * mode 2 with a one-second time-out. */
#include <string.h>
#include <wyndrack.h>

#define FIRST "Frame One"
#define SECOND "Frame Two"

static void expect(const char *name, int condition) {
    logIt("%s %s\n", name, condition ? "ok" : "FAILED");
}

static HWND top_level(const char *class_name, const char *title) {
    return FindWindow(class_name, title);
}

void grMain(void) {
    HWND first, second, found, open, side, popup;
    DWORD start;
    char command[300];
    tqSetErrorMode(2);
    grSetTimeOut(1);
    strcpy(command, tqGetArgv((short)(tqGetArgc() - 1)));
    expect("started", grStartApp(command) == 0);
    expect("frame-shown", grWaitForNewFrame(SECOND) == 0);
    first = top_level("DemoFrame", FIRST);
    second = top_level("DemoFrame", SECOND);
    popup = top_level("DemoPopup", "Owned Popup");

    /* Text alone finds the child of the frame that has the focus, not a deeper or other one. */
    expect("activate-second", grActivateApp(SECOND) == 0);
    found = grGetWindow(NULL, NULL, "Details", 0);
    expect("focus-frame-child", found && GetParent(found) == second);
    found = grGetWindow(FIRST, NULL, "Details", 0);
    expect("parent-text-elsewhere", found && GetParent(found) != second);
    /* Whole texts only: the mnemonic belongs to the text. */
    expect("mnemonic-is-text", !grWindowExists(NULL, NULL, "Open", 0, 0));
    expect("whole-text", grWindowExists(NULL, NULL, "&Open", 0, 0) == 1);
    expect("no-partial-text", !grWindowExists(NULL, NULL, "&Open Lat", 0, 0));
    /* A top-level window's own text is found whatever parent text is given. */
    expect("top-level-any-parent", grGetWindow("Whatever", NULL, SECOND, 0) == second);
    /* Class and text together tell the namesake frames apart. */
    found = grGetWindow(NULL, "DemoFrameOther", FIRST, 0);
    expect("class-and-text", found && found != first);
    /* ID with a parent text: the first match depth-first in stacking order. */
    found = grGetWindow(FIRST, "DemoPanel", NULL, 102);
    expect("id-and-class", found && grGetDlgCtrlID(found) == 102);

    /* Hidden windows: not found visible (after the time-out), found at once with mask 0. */
    start = GetTickCount();
    expect("hidden-not-visible", grGetWindow(NULL, NULL, "Hidden Frame", 0) == NULL &&
                                     tqGetErrno() == 1100 && GetTickCount() - start >= 1000);
    tqSetErrno(0);
    start = GetTickCount();
    found = grFindWindow(NULL, NULL, "Hidden Frame", 0, 0);
    expect("hidden-with-mask-0", found != NULL && GetTickCount() - start < 1000);
    expect("hidden-state", found && grGenGetWindowState(found) == (INVISIBLE_S | RESTORED_S | ENABLED_S));
    found = grFindWindow(NULL, NULL, "Minimised Frame", 0, 0);
    expect("minimised-state", found && (grGenGetWindowState(found) & ICONIC_S));
    found = grFindWindow(NULL, NULL, "Maximised Frame", 0, 0);
    expect("maximised-state", found && (grGenGetWindowState(found) & (ZOOMED_S | ICONIC_S)) == ZOOMED_S);
    start = GetTickCount();
    expect("exists-never-waits", !grWindowExists(NULL, NULL, "No Such Frame", 0, 0) &&
                                     GetTickCount() - start < 1000 && tqGetErrno() == 0);

    /* The desktop shortcut needs NULL texts. */
    expect("desktop-shortcut", grGetWindow(NULL, "#32769", NULL, 0) == GetDesktopWindow());
    expect("desktop-no-shortcut", grGetWindow(NULL, "#32769", "", 0) == NULL);
    tqSetErrno(0);

    /* Relatives and tab order. */
    open = grGetRelatedWindow(second, REL_FIRST_CHILD);
    side = grGetRelatedWindow(second, REL_LAST_CHILD);
    expect("first-child", open && grGetDlgCtrlID(open) == 100);
    expect("last-child", side && grGetDlgCtrlID(side) == 101 && side != open);
    expect("parent", grGetRelatedWindow(open, REL_PARENT) == second);
    expect("next-sibling", grGetRelatedWindow(open, REL_NEXT_SIBLING) == side);
    expect("owner", grGetRelatedWindow(popup, REL_OWNER) == first);
    expect("index", grGetIndex(side) == 1 && grGetIndex(open) == 0);
    expect("after-wraps", grGenGetCtrlAfterCtrl(side, "DemoPanel") == open);
    expect("before-wraps", grGenGetCtrlBeforeCtrl(open, "DemoPanel") == side);
    expect("after-no-class", grGenGetCtrlAfterCtrl(side, "Button") == NULL);
    expect("within-task", grGetRelatedWindowWithinTask(open, REL_NEXT_SIBLING) == side);
    expect("task", grGetWindowTask(second) != 0 && grGetWindowTask(second) == grGetWindowTask(open));
    expect("focus-after-fails", grSetFocusToCtrlAfterCtrl(SECOND, NULL, "&Open", 0, "Button") == -1 &&
                                    tqGetErrno() == 1099);
    tqSetErrno(0);
    {
        short x = 0, y = 0, w = 0, h = 0, cx = 0, cy = 0;
        RECT r;
        GetWindowRect(second, &r);
        expect("window-rect", grGenGetWindowRect(second, &x, &y, &w, &h) == 0 && x == r.left &&
                                  y == r.top && w == r.right - r.left && h == r.bottom - r.top);
        expect("client-rect", grGetClientRect(NULL, "DemoFrame", SECOND, 0, &cx, &cy, NULL, NULL) == 0 &&
                                  cx >= x && cy > y);
    }
    grMasterQuit(0);
}
