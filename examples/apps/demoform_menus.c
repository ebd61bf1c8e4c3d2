/* demoform's menus and dialogs, from resource tables of this program. */
#include "demoform_menus.h"

#include <stdio.h>

#include "app_log.h"
#include "ids.h"

/* Each popup's items follow it, and the row with MF_END is the last at its level, so moving a row
   can change the menu's shape and not only its order. Entries that demoform_menu_command has no
   case for, such as IDM_NEW, do nothing. */
static const W32_MENU_ITEM form_menu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, IDM_NEW, "&New\tCtrl+N"},
    {MF_STRING, IDM_FIND, "&Find...\tCtrl+F"},
    {MF_SEPARATOR, 0, NULL},
    {MF_POPUP, 0, "&Options"},
    {MF_POPUP, 0, "&View"},
    {MF_POPUP | MF_END, 0, "&Zoom"},
    {MF_STRING, IDM_ZOOM_IN, "Zoom &In"},
    {MF_STRING | MF_END, IDM_ZOOM_OUT, "Zoom &Out"},
    {MF_STRING | MF_END, IDM_VIEW_PLAIN, "&Plain"},
    {MF_SEPARATOR, 0, NULL},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING | MF_GRAYED | MF_CHECKED, IDM_UNDO, "&Undo"},
    {MF_SEPARATOR, 0, NULL},
    {MF_STRING, IDM_COPY, "&Copy"},
    {MF_STRING, IDM_CUT, "&Cut"},
    {MF_SEPARATOR, 0, NULL},
    {MF_STRING | MF_END, IDM_PASTE, "&Paste"},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, IDM_ABOUT, "&About..."},
    {MF_STRING, IDM_QUESTION, "&Question..."},
    {MF_STRING | MF_END, IDM_MODELESS, "&Notes..."},
    {MF_POPUP | MF_END, 0, "!Go"},
    {MF_STRING, IDM_GO_NOW, "&Now"},
    {MF_STRING | MF_END, IDM_GO_LATER, "&Later"},
};

/* Letter keys are given as their uppercase virtual-key codes; the commands are those of the New
   and Find menu items. */
static const ACCEL form_keys[] = {
    {FVIRTKEY | FCONTROL, 'N', IDM_NEW},
    {FVIRTKEY | FCONTROL, 'F', IDM_FIND},
};

/* Coordinates are dialog units. The buttons use IDOK and IDCANCEL, so Enter and Esc reach
   find_proc as those commands; 0xFFFF is the usual ID of a static that no code addresses. */
static const W32_DIALOG_ITEM find_items[] = {
    {"Static", "Fi&nd what:", 0xFFFF, SS_LEFT, 6, 8, 44, 10},
    {"Edit", "", IDC_FIND_TEXT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 52, 6, 100, 12},
    {"Button", "Match &case", IDC_MATCH_CASE, WS_TABSTOP | BS_AUTOCHECKBOX, 6, 24, 80, 12},
    {"Button", "Find Next", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 6, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 160, 24, 50, 14},
};
static const W32_DIALOG find_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 216, 44,
                                       DEMOFORM_FIND_TITLE, find_items, W32_COUNT(find_items)};

/* With SS_ICON the text names the icon resource, here the "demoform" RT_ICON entry below. */
static const W32_DIALOG_ITEM about_items[] = {
    {"Static", "demoform", IDC_ABOUT_ICON, SS_ICON, 8, 8, 20, 20},
    {"Static", "Order Entry 1.0", 0xFFFF, SS_LEFT, 40, 12, 100, 10},
    {"Button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 36, 40, 14},
};
static const W32_DIALOG about_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 30, 30, 150, 56,
                                        DEMOFORM_ABOUT_TITLE, about_items, W32_COUNT(about_items)};

static const W32_DIALOG_ITEM notes_items[] = {
    {"Edit", "", IDC_NOTES_TEXT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 6, 120, 12},
    {"Button", "&Close", IDCANCEL, WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 5, 40, 14},
};
/* WS_VISIBLE is needed because CreateDialog shows a modeless dialog only when its template is
   visible. The Close button's IDCANCEL is also what Esc and the close box send. */
static const W32_DIALOG notes_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 40, 120, 176, 26,
                                        DEMOFORM_NOTES_TITLE, notes_items, W32_COUNT(notes_items)};

/* 32 strings of 32 characters, one per pixel row. */
static const W32_ICON form_icon = {{
    "................................", "................................", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "..KNNNNNNNNNNNNNNNNNNNNNNNNNNK..", "..KNNNNNNNNNNNNNNNNNNNNNNNNNNK..", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWKKKKKKWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWSSSSSSSSSSSSSSWWK..",
    "..KWWKKKKKKWWSWWWWWWWWWWWWSWWK..", "..KWWWWWWWWWWSSSSSSSSSSSSSSWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWKKKKKKWWSSSSSSSSSSSSSSWWK..", "..KWWWWWWWWWWSWWWWWWWWWWWWSWWK..", "..KWWKKKKKKWWSSSSSSSSSSSSSSWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWEEEEEEEWWK..", "..KWWWWWWWWWWWWWWWWWEGGGGGEWWK..", "..KWWWWWWWWWWWWWWWWWEGGGGGEWWK..",
    "..KWWWWWWWWWWWWWWWWWEEEEEEEWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
}};

/* The loaders find each table by type and name: the menu and the accelerators share the ID
   DEMOFORM_MENU but differ in type, and the dialogs go by the names that DialogBox and
   CreateDialog pass. */
static const W32_RESOURCE form_resources[] = {
    {RT_MENU, MAKEINTRESOURCE(DEMOFORM_MENU), form_menu, W32_COUNT(form_menu)},
    {RT_ACCELERATOR, MAKEINTRESOURCE(DEMOFORM_MENU), form_keys, W32_COUNT(form_keys)},
    {RT_DIALOG, "FIND", &find_dialog, 1},
    {RT_DIALOG, "ABOUT", &about_dialog, 1},
    {RT_DIALOG, "NOTES", &notes_dialog, 1},
    {RT_ICON, "demoform", &form_icon, 1},
};
W32_MODULE_RESOURCES(form_resources)

static HINSTANCE form_instance;
/* The open Notes dialog, or NULL; notes_proc clears it on WM_DESTROY so the menu can open a new
   one, and the message loop reads it. */
static HWND notes;

/* Returning TRUE on WM_INITDIALOG lets the default focus be set; FALSE elsewhere leaves the
   message to the default dialog handling. */
static INT_PTR CALLBACK find_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        char text[128];
        /* Longer text is cut to 127 characters. */
        GetDlgItemText(dialog, IDC_FIND_TEXT, text, sizeof text);
        app_log("find text=%s case=%u", text, IsDlgButtonChecked(dialog, IDC_MATCH_CASE));
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

static INT_PTR CALLBACK about_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    if (message == WM_INITDIALOG) return TRUE;
    /* Both IDs end the dialog, and the ID becomes DialogBox's result. */
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

/* The dialog is modeless, so it is closed with DestroyWindow rather than EndDialog. */
static INT_PTR CALLBACK notes_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        return TRUE;
    }
    if (message == WM_DESTROY) notes = NULL;
    return FALSE;
}

/* Records the instance that the loaders and dialogs below use, so it must run before
   demoform_message_loop. The window grows by the client height the menu bar took: if the client
   bottom falls from 317 to 297, the window gains 20. If SetMenu fails, the difference is 0. */
void demoform_attach_menus(HWND frame, HINSTANCE instance) {
    RECT before, after, outer;
    HMENU system;
    form_instance = instance;
    GetClientRect(frame, &before);
    if (!SetMenu(frame, LoadMenu(instance, MAKEINTRESOURCE(DEMOFORM_MENU)))) app_log("cannot load the menu");
    GetClientRect(frame, &after);
    GetWindowRect(frame, &outer);
    SetWindowPos(frame, NULL, 0, 0, outer.right - outer.left,
                 outer.bottom - outer.top + (before.bottom - after.bottom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    /* IDM_SYS_ABOUT keeps its low four bits clear and stays below 0xF000, as WM_SYSCOMMAND IDs
       must. */
    system = GetSystemMenu(frame, FALSE);
    AppendMenu(system, MF_SEPARATOR, 0, NULL);
    AppendMenu(system, MF_STRING, IDM_SYS_ABOUT, "&About Order Entry");
}

/* Returns 1 for a command it handled and 0 otherwise. DialogBox runs its own loop until EndDialog
   and returns the ID passed there, or -1 on failure. */
int demoform_menu_command(HWND frame, WPARAM wParam, LPARAM lParam) {
    INT_PTR result;
    if (lParam) return 0; /* a control's notification */
    switch (LOWORD(wParam)) {
    case IDM_FIND:
        result = DialogBox(form_instance, "FIND", frame, find_proc);
        app_log("dialog FIND result=%d", (int)result);
        return 1;
    case IDM_ABOUT:
        result = DialogBox(form_instance, "ABOUT", frame, about_proc);
        app_log("dialog ABOUT result=%d", (int)result);
        return 1;
    case IDM_QUESTION:
        result = MessageBox(frame, "Save the order?", DEMOFORM_TITLE, MB_YESNOCANCEL | MB_ICONQUESTION);
        app_log("msgbox result=%d", (int)result);
        return 1;
    case IDM_MODELESS:
        /* A second request while the dialog is open does nothing. */
        if (!notes) notes = CreateDialog(form_instance, "NOTES", frame, notes_proc);
        return 1;
    case IDM_EXIT:
        /* DestroyWindow leads to WM_DESTROY in form_proc, which posts the quit. */
        DestroyWindow(frame);
        return 1;
    default:
        return 0;
    }
}

int demoform_message_loop(HWND frame) {
    HACCEL keys = LoadAccelerators(form_instance, MAKEINTRESOURCE(DEMOFORM_MENU));
    MSG msg;
    BOOL got;
    /* GetMessage returns -1 on error, which ends the program with 1, and 0 on WM_QUIT, whose
       wParam is PostQuitMessage's code. */
    while ((got = GetMessage(&msg, NULL, 0, 0)) != 0) {
        if (got == -1) return app_exit(1);
        /* The form's accelerators work while the modeless dialog has the focus too. */
        if (keys && TranslateAccelerator(frame, keys, &msg)) continue;
        /* Gives the Notes dialog its Tab, Enter and Esc keys. */
        if (notes && IsDialogMessage(notes, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return app_exit((int)msg.wParam);
}
