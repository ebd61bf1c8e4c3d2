/* demoframes: several top-level windows for the window look-ups: two frames of one class
 * with different titles, a frame of another class with the first one's title, hidden,
 * minimised and maximised frames, an owned pop-up, and children nested three deep with
 * texts and IDs repeated at different depths. Several copies may run at once. */
#include <windows.h>

#include "app_log.h"
#include "ids.h"

/* Only this frame's WM_DESTROY ends the program; closing any other window just destroys it. */
static HWND main_frame;

/* One procedure serves all five classes, panels included. */
static LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    if (message == WM_DESTROY && hwnd == main_frame) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

static BOOL register_class(HINSTANCE instance, const char *name) {
    WNDCLASS wc = {0};
    wc.lpfnWndProc = frame_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

/* Children are bordered WS_CHILD windows; the id becomes the control ID, which repeats at other
   depths. */
static HWND panel(HWND parent, int id, const char *text, int x, int y, int width, int height) {
    return CreateWindow(DEMOFRAME_PANEL_CLASS, text, WS_CHILD | WS_VISIBLE | WS_BORDER, x, y,
                        width, height, parent, (HMENU)(INT_PTR)id, NULL, NULL);
}

/* The nested children listed in ids.h. */
static void add_children(HWND frame) {
    /* Each child is placed in its parent's client area, so its depth follows the parent argument,
       not the coordinates. */
    HWND open = panel(frame, IDC_OPEN, DEMOFRAME_OPEN_TEXT, 10, 10, 200, 120);
    HWND details = panel(open, IDC_DETAILS, DEMOFRAME_DETAILS_TEXT, 10, 10, 170, 90);
    panel(details, IDC_OPEN, DEMOFRAME_OPEN_TEXT, 5, 5, 70, 30);
    panel(details, IDC_LEAF, DEMOFRAME_LEAF_TEXT, 80, 5, 70, 30);
    HWND side = panel(frame, IDC_DETAILS, DEMOFRAME_DETAILS_TEXT, 220, 10, 150, 120);
    panel(side, IDC_LEAF, DEMOFRAME_OPEN_LATER_TEXT, 10, 10, 120, 30);
}

/* Without WS_VISIBLE a frame stays hidden until ShowWindow, which the hidden frame never gets. */
static HWND frame(const char *class_name, const char *title, int x, int y) {
    return CreateWindow(class_name, title, WS_OVERLAPPEDWINDOW, x, y, 400, 200, NULL, NULL,
                        NULL, NULL);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd_line, int show) {
    (void)previous;
    app_start(cmd_line);
    /* Any failed registration ends the program with 1. Classes belong to each process, so copies
       running at once do not clash. */
    if (!register_class(instance, DEMOFRAME_CLASS) ||
        !register_class(instance, DEMOFRAME_OTHER_CLASS) ||
        !register_class(instance, DEMOFRAME_STATE_CLASS) ||
        !register_class(instance, DEMOFRAME_PANEL_CLASS) ||
        !register_class(instance, DEMOFRAME_POPUP_CLASS))
        return app_exit(1);

    main_frame = frame(DEMOFRAME_CLASS, DEMOFRAME_FIRST_TITLE, 20, 20);
    HWND second = frame(DEMOFRAME_CLASS, DEMOFRAME_SECOND_TITLE, 60, 60);
    HWND namesake = frame(DEMOFRAME_OTHER_CLASS, DEMOFRAME_FIRST_TITLE, 100, 100);
    HWND hidden = frame(DEMOFRAME_STATE_CLASS, DEMOFRAME_HIDDEN_TITLE, 140, 140);
    HWND minimised = frame(DEMOFRAME_STATE_CLASS, DEMOFRAME_MINIMISED_TITLE, 180, 180);
    HWND maximised = frame(DEMOFRAME_STATE_CLASS, DEMOFRAME_MAXIMISED_TITLE, 220, 220);
    /* A missing frame ends the program before any frame is shown. */
    if (!main_frame || !second || !namesake || !hidden || !minimised || !maximised)
        return app_exit(1);
    /* Only the first two frames get children. */
    add_children(main_frame);
    add_children(second);
    /* A pop-up's parent argument is its owner. */
    HWND popup = CreateWindow(DEMOFRAME_POPUP_CLASS, DEMOFRAME_POPUP_TITLE,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, 80, 80, 200, 100, main_frame,
                              NULL, instance, NULL);
    /* The pop-up is created hidden and is shown with the frames below. */
    if (!popup) return app_exit(1);

    /* The launcher's show value goes only to the main frame; the others use fixed states. */
    ShowWindow(maximised, SW_SHOWMAXIMIZED);
    ShowWindow(minimised, SW_SHOWMINIMIZED);
    ShowWindow(namesake, SW_SHOWNORMAL);
    ShowWindow(second, SW_SHOWNORMAL);
    ShowWindow(main_frame, show);
    ShowWindow(popup, SW_SHOWNORMAL);
    app_log("ready %08lx", app_handle(main_frame));
    return app_message_loop();
}
