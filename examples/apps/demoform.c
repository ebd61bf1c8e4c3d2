/* demoform: the "Order Entry" form, a frame with the standard controls a test drives:
 * push buttons (one default, one disabled), check boxes, radio buttons in a group box,
 * single-line, read-only and multi-line edit boxes, and labels with mnemonics. */
#include <windows.h>

#include "app_log.h"
#include "demoform_menus.h"
#include "ids.h"

typedef struct {
    const char *class_name;
    const char *text;
    DWORD style;
    int x, y, width, height;
    int id;
} Control;

static const Control controls[] = {
    {"Static", "&Name:", SS_LEFT, 10, 12, 70, 16, IDC_NAME_LABEL},
    {"Edit", DEMOFORM_NAME_TEXT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 90, 10, 200, 20, IDC_NAME},
    {"Static", "&Total:", SS_LEFT, 10, 42, 70, 16, IDC_TOTAL_LABEL},
    {"Edit", DEMOFORM_TOTAL_TEXT, WS_BORDER | WS_TABSTOP | ES_READONLY, 90, 40, 100, 20, IDC_TOTAL},
    {"Static", "N&otes:", SS_LEFT, 10, 72, 70, 16, IDC_NOTES_LABEL},
    {"Edit", DEMOFORM_NOTES_TEXT,
     WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 90, 70,
     200, 60, IDC_NOTES},
    {"Button", "&Gift wrap", WS_TABSTOP | BS_CHECKBOX, 10, 140, 120, 20, IDC_GIFT},
    {"Button", "E&xpress", WS_TABSTOP | BS_AUTO3STATE, 140, 140, 120, 20, IDC_EXPRESS},
    {"Button", "Shipping", BS_GROUPBOX, 10, 168, 280, 50, IDC_SHIPPING},
    {"Button", "&Road", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 20, 188, 80, 20, IDC_ROAD},
    {"Button", "R&ail", BS_AUTORADIOBUTTON, 110, 188, 80, 20, IDC_RAIL},
    {"Button", "&Sea", BS_AUTORADIOBUTTON, 200, 188, 80, 20, IDC_SEA},
    {"Button", "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 310, 10, 80, 24, IDC_OK},
    {"Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 310, 40, 80, 24, IDC_CANCEL},
    {"Button", "&Apply", WS_TABSTOP | BS_PUSHBUTTON, 310, 70, 80, 24, IDC_APPLY},
    {"Button", "&Print", WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 310, 100, 80, 24, IDC_PRINT},
};

static HWND first_tab_stop;

static void create_controls(HWND frame, HINSTANCE instance) {
    for (size_t i = 0; i < sizeof controls / sizeof controls[0]; ++i) {
        const Control *c = &controls[i];
        HWND child = CreateWindow(c->class_name, c->text, WS_CHILD | WS_VISIBLE | c->style, c->x,
                                  c->y, c->width, c->height, frame, (HMENU)(INT_PTR)c->id,
                                  instance, NULL);
        if (!child) app_log("cannot create control %d (%s)", c->id, c->class_name);
        if (c->id == IDC_NAME) first_tab_stop = child;
    }
    /* A sensible start: road shipping, no gift wrap. */
    SendDlgItemMessage(frame, IDC_ROAD, BM_SETCHECK, BST_CHECKED, 0);
}

static LRESULT CALLBACK form_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        create_controls(hwnd, ((LPCREATESTRUCT)lParam)->hInstance);
        return 0;
    case WM_SETFOCUS:
        if (first_tab_stop) SetFocus(first_tab_stop);
        return 0;
    case WM_COMMAND:
        if (demoform_menu_command(hwnd, wParam, lParam)) return 0;
        /* A plain check box is the application's to toggle. */
        if (LOWORD(wParam) == IDC_GIFT && HIWORD(wParam) == BN_CLICKED) {
            LRESULT state = SendDlgItemMessage(hwnd, IDC_GIFT, BM_GETCHECK, 0, 0);
            SendDlgItemMessage(hwnd, IDC_GIFT, BM_SETCHECK,
                               state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd_line, int show) {
    (void)previous;
    app_start(cmd_line);
    WNDCLASS wc = {0};
    wc.lpfnWndProc = form_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = DEMOFORM_CLASS;
    if (!RegisterClass(&wc)) return app_exit(1);
    HWND frame = CreateWindow(DEMOFORM_CLASS, DEMOFORM_TITLE, WS_OVERLAPPEDWINDOW, 40, 40, 420,
                              280, NULL, NULL, instance, NULL);
    if (!frame) return app_exit(1);
    demoform_attach_menus(frame, instance);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    app_log("ready %08lx", app_handle(frame));
    return demoform_message_loop(frame);
}
