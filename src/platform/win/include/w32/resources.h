/* Resources: each module's menus, dialog templates, accelerator tables, string tables and
 * icons, given as C tables and registered for the module's instance handle, then found by
 * the loaders by ID or name. No resource compiler is involved.
 *
 * Usage, once in a module's source:
 *     static const W32_RESOURCE resources[] = {
 *         {RT_MENU, MAKEINTRESOURCE(1), main_menu, W32_COUNT(main_menu)},
 *         {RT_DIALOG, "FIND", &find_dialog, 1},
 *         ...
 *     };
 *     W32_MODULE_RESOURCES(resources);
 */
#ifndef W32_RESOURCES_H
#define W32_RESOURCES_H

#include "types.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

#define W32_COUNT(array) ((UINT)(sizeof(array) / sizeof((array)[0])))

/* A menu: its items in order. An MF_POPUP item opens a pop-up whose items follow it; MF_END
 * marks the last item of each pop-up and of the menu itself. */
typedef struct W32_MENU_ITEM {
    UINT flags;
    UINT id;
    LPCSTR text;
} W32_MENU_ITEM;

/* A dialog template in dialog units. The class of an item is a class name; items are made
 * with WS_CHILD | WS_VISIBLE added to their style, as a resource compiler adds them. */
typedef struct W32_DIALOG_ITEM {
    LPCSTR className;
    LPCSTR text;
    WORD id;
    DWORD style;
    short x, y, cx, cy;
} W32_DIALOG_ITEM;

typedef struct W32_DIALOG {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    LPCSTR caption;
    const W32_DIALOG_ITEM *items;
    UINT count;
} W32_DIALOG;

/* One string of a string table. */
typedef struct W32_STRING {
    UINT id;
    LPCSTR text;
} W32_STRING;

/* A 32x32 icon as text art, one string of 32 characters per row: '.' is transparent, and
 * K black, W white, S silver, D dark grey, R red, M maroon, Y yellow, O olive, G green,
 * E dark green, B blue, N navy, C cyan, T teal, P purple, F fuchsia. */
typedef struct W32_ICON {
    LPCSTR rows[32];
} W32_ICON;

/* One resource: RT_MENU (W32_MENU_ITEM[count]), RT_DIALOG (one W32_DIALOG),
 * RT_ACCELERATOR (ACCEL[count]), RT_STRING (W32_STRING[count]), RT_ICON (one W32_ICON). */
typedef struct W32_RESOURCE {
    LPCSTR type;
    LPCSTR name;
    const void *data;
    UINT count;
} W32_RESOURCE;

/* Registers a module's table for the module that holds `addressInModule`. */
W32API BOOL WINAPI W32RegisterResources(const void *addressInModule, const W32_RESOURCE *table,
                                        UINT count);

#define W32_MODULE_RESOURCES(table)                                                          \
    static void w32_register_module_resources(void) __attribute__((constructor));            \
    static void w32_register_module_resources(void) {                                        \
        W32RegisterResources((const void *)(table), (table), W32_COUNT(table));              \
    }

/* In-memory dialog templates, as an application builds them: a DLGTEMPLATE, then the menu,
 * class and title (each 0x0000 for none, 0xFFFF and an ordinal, or a UTF-16 string), the
 * point size and font name with DS_SETFONT, then per item, on a 4-byte boundary, a
 * DLGITEMTEMPLATE, its class and title likewise, and a WORD count of creation bytes. */
#pragma pack(push, 2)
typedef struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x, y, cx, cy;
} DLGTEMPLATE;
typedef struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x, y, cx, cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef DLGTEMPLATE *LPDLGTEMPLATE;
typedef const DLGTEMPLATE *LPCDLGTEMPLATE;
typedef DLGTEMPLATE *LPDLGTEMPLATEA;

#define DS_CENTER 0x0800

/* ---- dialogs --------------------------------------------------------------------------- */
W32API INT_PTR WINAPI DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                     DLGPROC dialogProc, LPARAM initParam);
W32API INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                             HWND owner, DLGPROC dialogProc, LPARAM initParam);
W32API HWND WINAPI CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                     DLGPROC dialogProc, LPARAM initParam);
W32API HWND WINAPI CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                             HWND owner, DLGPROC dialogProc, LPARAM initParam);
#define DialogBox(i, t, o, p) DialogBoxParam(i, t, o, p, 0)
#define DialogBoxIndirect(i, t, o, p) DialogBoxIndirectParam(i, t, o, p, 0)
#define CreateDialog(i, t, o, p) CreateDialogParam(i, t, o, p, 0)
#define CreateDialogIndirect(i, t, o, p) CreateDialogIndirectParam(i, t, o, p, 0)
#define DialogBoxParamA DialogBoxParam
#define DialogBoxIndirectParamA DialogBoxIndirectParam
#define CreateDialogParamA CreateDialogParam
#define CreateDialogIndirectParamA CreateDialogIndirectParam
#define DialogBoxA DialogBox
#define CreateDialogA CreateDialog
W32API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
W32API LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
W32API BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg);
W32API HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
W32API HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
W32API UINT WINAPI GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount);
W32API BOOL WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text);
W32API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned);
W32API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
W32API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
W32API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
W32API BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
W32API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
W32API LONG WINAPI GetDialogBaseUnits(void);
#define DefDlgProcA DefDlgProc
#define IsDialogMessageA IsDialogMessage
#define GetDlgItemTextA GetDlgItemText
#define SetDlgItemTextA SetDlgItemText

/* ---- loaders --------------------------------------------------------------------------- */
W32API HMENU WINAPI LoadMenu(HINSTANCE instance, LPCSTR name);
W32API int WINAPI LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
W32API HACCEL WINAPI LoadAccelerators(HINSTANCE instance, LPCSTR name);
W32API HACCEL WINAPI CreateAcceleratorTable(LPACCEL accelerators, int count);
W32API BOOL WINAPI DestroyAcceleratorTable(HACCEL table);
W32API int WINAPI TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
W32API BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
W32API BOOL WINAPI DestroyIcon(HICON icon);
#define LoadMenuA LoadMenu
#define LoadStringA LoadString
#define LoadAcceleratorsA LoadAccelerators
#define TranslateAcceleratorA TranslateAccelerator

#endif /* W32_RESOURCES_H */
