/* A local GUI test as a test engineer writes it: it starts the "Order Entry" form and the
 * key logger, finds controls by each kind of identification, types into the form's name
 * box, clicks its buttons, plays every mouse script and drag on the key logger, and checks
 * what both applications logged. It empties the two applications' logs before it starts
 * them and closes both at the end.
 *
 * Command line: [library options] FORM_PROGRAM KEYS_PROGRAM LOG_FOLDER
 * (for example: /l run.log /e errors.log ./demoform ./demokeys /tmp/logs) */
#include <stdio.h>
#include <string.h>
#include <wyndrack.h>

#define FORM "Order Entry"
#define KEYS "Key Logger"

static char form_log[300];
static char keys_log[300];

/* Whether the file holds `text`; the applications write their lines as they handle the
 * input, so the check waits a little for them. */
static int log_has(const char *path, const char *text) {
    int attempt;
    for (attempt = 0; attempt < 100; ++attempt) {
        char line[512];
        FILE *file = fopen(path, "r");
        int found = 0;
        if (file) {
            while (!found && fgets(line, sizeof line, file)) found = strstr(line, text) != NULL;
            fclose(file);
        }
        if (found) return 1;
        grSleep(50);
    }
    return 0;
}

static void check(int condition, const char *what) {
    if (condition) {
        logIt("ok: %s\n", what);
        return;
    }
    fatalError("check failed: %s", what);
    grMasterQuit(1);
}

static void find_controls(void) {
    char text[100];
    /* Parent text, class and ID. */
    HWND name = grGetWindow(FORM, "Edit", NULL, 11);
    check(name != NULL, "name box by parent, class and ID");
    /* Text alone: the OK button of the frame that has the focus. */
    check(grGetDlgCtrlID(grGetWindow(NULL, NULL, "OK", 0)) == 1, "OK button by its text");
    /* Class and text; the mnemonic is part of the text. */
    check(grGetWindow(NULL, "Button", "&Apply", 0) != NULL, "Apply button by class and text");
    check(!grWindowExists(NULL, "Button", "Apply", 0, VISIBLE_S), "no button named Apply");
    /* Control ID alone, within the form. */
    check(grGetWindow(FORM, NULL, NULL, 15) != NULL, "notes box by ID");
    check(grGetWindowState(FORM, "Button", "&Road", 31) == (VISIBLE_S | RESTORED_S | ENABLED_S | CHECKED_S),
          "road radio button is checked");
    check(grWindowExists(FORM, "Button", "&Print", 0, DISABLED_S), "print button is disabled");
    check(grGetCtrlAfterCtrl(FORM, "Edit", NULL, 11, "Static") != NULL, "a label after the name box");
    grGetClassName(name, text, sizeof text);
    check(strcmp(text, "Edit") == 0, "class of the name box");
}

static void type_into_name_box(void) {
    char text[100];
    HWND name = grGetWindow(FORM, "Edit", NULL, 11);
    check(grSetFocusToWindow(FORM, "Edit", NULL, 11) == 0, "focus to the name box");
    /* Select the old name and type over it: key codes, shifted characters, a mistake
     * taken back, and a character that only Alt + keypad digits type. */
    grTypeInt(FORM, KEY_HOME);
    grShiftTypeInt(FORM, SHIFT_ON, KEY_END);
    check(grType(FORM, "Grace Hopper (%d)?x", 1906) == 0, "typing shifted text");
    grTypeInt(FORM, KEY_BACKSPACE);
    grTypeInt(FORM, 233);
    grGetWindowText(name, text, sizeof text);
    check(strcmp(text, "Grace Hopper (1906)?\xE9") == 0, "the name box holds the typed text");
}

static void click_buttons(void) {
    grClientMouse(FORM, "Button", "&Apply", 0, LEFTMOUSE_CLICK, 5, 5);
    check(log_has(form_log, "WM_COMMAND id=3 code=0 name=BN_CLICKED"), "Apply was clicked");
    /* A press and a release played separately make one click. */
    grWindowMouse(FORM, "Button", "Cancel", 0, 1, 6, 6);
    grWindowMouse(FORM, "Button", "Cancel", 0, 3, 6, 6);
    check(log_has(form_log, "WM_COMMAND id=2 code=0 name=BN_CLICKED"), "Cancel was clicked");
    /* The plain check box is the application's to toggle. */
    grClientMouse(FORM, "Button", "&Gift wrap", 0, LEFTMOUSE_CLICK, 4, 4);
    check(log_has(form_log, "WM_COMMAND id=20 code=0 name=BN_CLICKED"), "gift wrap was clicked");
    check(grGetWindowState(FORM, "Button", "&Gift wrap", 0) & CHECKED_S, "gift wrap is checked");
}

static void play_mouse_scripts(void) {
    /* Each script at a point of its own in the logger's client area, and a line it logs
     * there; the press-only and release-only scripts are played in pairs. */
    static const struct {
        short operation;
        short y;
        const char *logged;
    } scripts[] = {
        {LEFTMOUSE_CLICK, 21, "WM_LBUTTONUP x=20 y=21"},
        {LEFTMOUSE_DBLCLICK, 22, "WM_LBUTTONUP x=20 y=22"},
        {MIDDLEMOUSE_CLICK, 23, "WM_MBUTTONUP x=20 y=23"},
        {MIDDLEMOUSE_DBLCLICK, 24, "WM_MBUTTONUP x=20 y=24"},
        {RIGHTMOUSE_CLICK, 25, "WM_RBUTTONUP x=20 y=25"},
        {RIGHTMOUSE_DBLCLICK, 26, "WM_RBUTTONUP x=20 y=26"},
        {13, 27, "WM_MOUSEMOVE x=20 y=27"},
        {1, 28, "WM_LBUTTONDOWN x=20 y=28"},
        {3, 28, "WM_LBUTTONUP x=20 y=28"},
        {5, 29, "WM_MBUTTONDOWN x=20 y=29"},
        {7, 29, "WM_MBUTTONUP x=20 y=29"},
        {9, 30, "WM_RBUTTONDOWN x=20 y=30"},
        {11, 30, "WM_RBUTTONUP x=20 y=30"},
    };
    char what[100];
    size_t i;
    check(grActivateApp(KEYS) == 0, "key logger to the front");
    for (i = 0; i < sizeof scripts / sizeof scripts[0]; ++i) {
        grClientMouse(KEYS, NULL, NULL, 1, scripts[i].operation, 20, scripts[i].y);
        snprintf(what, sizeof what, "mouse script %d logged %s", scripts[i].operation,
                 scripts[i].logged);
        check(log_has(keys_log, scripts[i].logged), what);
    }
    /* A hit-test area: the first point of the logger's frame that is in its caption. */
    check(grWindowAreaMouse(NULL, "DemoKeys", KEYS, 0, 13, HTCAPTION) == 0, "mouse to the caption");
    check(log_has(keys_log, "hit=HTCAPTION(2)"), "the logger saw the pointer on its caption");
    /* A drag glides in 10-pixel steps from press to release. */
    grClientDrag(KEYS, NULL, NULL, 1, LEFT_BUTTON, 40, 40, 65, 45);
    check(log_has(keys_log, "WM_LBUTTONDOWN x=40 y=40"), "left drag pressed at the start");
    check(log_has(keys_log, "WM_MOUSEMOVE x=50 y=45"), "left drag glided");
    check(log_has(keys_log, "WM_LBUTTONUP x=65 y=45"), "left drag released at the end");
    grClientDrag(KEYS, NULL, NULL, 1, MIDDLE_BUTTON, 70, 40, 80, 50);
    check(log_has(keys_log, "WM_MBUTTONUP x=80 y=50"), "middle drag released at the end");
    grClientDrag(KEYS, NULL, NULL, 1, RIGHT_BUTTON, 90, 60, 60, 40);
    check(log_has(keys_log, "WM_RBUTTONUP x=60 y=40"), "right drag released at the end");
}

/* Closes both applications and waits (at most 10 s) until their frames are gone, so that the
 * next run meets none of this run's windows. */
static void end_apps(void) {
    const char *titles[] = {FORM, KEYS};
    int i, attempt;
    for (i = 0; i < 2; ++i) {
        HWND frame = FindWindow(NULL, titles[i]);
        if (frame) PostMessage(frame, WM_CLOSE, 0, 0);
    }
    for (attempt = 0; attempt < 200; ++attempt) {
        if (!FindWindow(NULL, FORM) && !FindWindow(NULL, KEYS)) return;
        grSleep(50);
    }
    fatalError("the applications did not end");
}

void grMain(void) {
    int argc = tqGetArgc();
    char command[600];
    const char *form, *keys, *folder;
    grMasterInit(NULL);
    if (argc < 4) {
        fatalError("usage: %s [options] FORM_PROGRAM KEYS_PROGRAM LOG_FOLDER", tqGetArgv(0));
        grMasterQuit(1);
    }
    form = tqGetArgv((short)(argc - 3));
    keys = tqGetArgv((short)(argc - 2));
    folder = tqGetArgv((short)(argc - 1));
    snprintf(form_log, sizeof form_log, "%s/form.log", folder);
    snprintf(keys_log, sizeof keys_log, "%s/keys.log", folder);
    /* The applications append to their logs: start them empty, so that no line of an earlier
     * run can pass a check of this one. */
    remove(form_log);
    remove(keys_log);

    snprintf(command, sizeof command, "%s /log %s", keys, keys_log);
    check(grStartApp(command) == 0, "key logger started");
    check(grWaitForNewFrame(KEYS) == 0, "key logger shown");
    snprintf(command, sizeof command, "%s /log %s", form, form_log);
    check(grStartApp(command) == 0, "order form started");
    check(grActivateApp(FORM) == 0, "order form to the front");

    find_controls();
    type_into_name_box();
    click_buttons();
    play_mouse_scripts();
    end_apps();
    grMasterQuit(TQSUCCESS);
}
