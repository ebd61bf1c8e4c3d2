/* demoform: the "Order Entry" form, a frame with the standard controls a test drives:
 * push buttons (one default, one disabled), check boxes, radio buttons in a group box,
 * single-line, read-only and multi-line edit boxes, labels with mnemonics, list boxes in
 * the three selection styles and an owner-drawn one, combo boxes in their three styles, and
 * two scroll-bar controls whose positions labels show. */
#include <windows.h>

#include "app_log.h"
#include "demoform_menus.h"
#include "ids.h"

/* One row of the controls table: style is ORed with WS_CHILD | WS_VISIBLE, the rectangle is in
   pixels of the frame's client area, and id is the control ID that SendDlgItemMessage and
   GetDlgItem use later. */
typedef struct {
    const char *class_name;
    const char *text;
    DWORD style;
    int x, y, width, height;
    int id;
} Control;

/* WS_GROUP on Road opens the radio group and WS_GROUP on OK closes it, so the automatic buttons
   Road, Rail and Sea clear one another. The combo heights include the dropped-down list, which
   CBS_SIMPLE always shows. */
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
    {"ListBox", "", WS_TABSTOP | LBS_STANDARD, 10, 226, 110, 84, IDC_FRUIT},
    {"ListBox", "", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL, 130, 226, 90, 84, IDC_SIZES},
    {"ListBox", "", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL, 230, 226, 90, 84, IDC_COLOURS},
    {"ListBox", "", WS_TABSTOP | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED, 330, 226, 60, 84, IDC_SWATCHES},
    {"ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST, 410, 10, 150, 110, IDC_COUNTRY},
    {"ComboBox", "", WS_TABSTOP | CBS_DROPDOWN, 410, 40, 150, 110, IDC_CITY},
    {"ComboBox", "", WS_TABSTOP | CBS_SIMPLE, 410, 70, 150, 84, IDC_CARRIER},
    {"ScrollBar", "", WS_TABSTOP | SBS_HORZ, 410, 166, 150, 16, IDC_QUANTITY_BAR},
    {"ScrollBar", "", WS_TABSTOP | SBS_VERT, 570, 10, 16, 150, IDC_PRIORITY_BAR},
    {"Static", "Quantity: 0", SS_LEFT, 410, 190, 150, 16, IDC_QUANTITY_LABEL},
    {"Static", "Priority: 0", SS_LEFT, 410, 210, 150, 16, IDC_PRIORITY_LABEL},
};

/* The texts come from ids.h, so the tests expect exactly the strings the form adds. */
static const char *const fruit_items[] = {DEMOFORM_FRUIT_ITEMS};
static const char *const size_items[] = {DEMOFORM_SIZE_ITEMS};
static const char *const colour_items[] = {DEMOFORM_COLOUR_ITEMS};
static const char *const country_items[] = {DEMOFORM_COUNTRY_ITEMS};
static const char *const city_items[] = {DEMOFORM_CITY_ITEMS};
static const char *const carrier_items[] = {DEMOFORM_CARRIER_ITEMS};
/* The swatch list has no strings, so each COLORREF becomes an item's data, in this order. */
static const COLORREF swatches[] = {RGB(192, 0, 0), RGB(0, 128, 0), RGB(0, 0, 192), RGB(255, 255, 0)};

/* Sends one add message per string with wParam 0; the index or error each send returns is not
   checked. */
static void fill(HWND frame, int id, UINT message, const char *const *items, size_t count) {
    for (size_t i = 0; i < count; ++i) SendDlgItemMessage(frame, id, message, 0, (LPARAM)items[i]);
}

/* Runs after all controls exist, because each call finds its control by ID. Only the fruit list
   sorts, ignoring case, so "apple" lands at index 0 and "Cherry" at 2; the other lists and combo
   boxes keep the ids.h order. */
static void fill_lists(HWND frame) {
    fill(frame, IDC_FRUIT, LB_ADDSTRING, fruit_items, sizeof fruit_items / sizeof fruit_items[0]);
    fill(frame, IDC_SIZES, LB_ADDSTRING, size_items, sizeof size_items / sizeof size_items[0]);
    fill(frame, IDC_COLOURS, LB_ADDSTRING, colour_items, sizeof colour_items / sizeof colour_items[0]);
    /* Without strings, an item is its data: the colour it shows. */
    for (size_t i = 0; i < sizeof swatches / sizeof swatches[0]; ++i)
        SendDlgItemMessage(frame, IDC_SWATCHES, LB_ADDSTRING, 0, (LPARAM)swatches[i]);
    fill(frame, IDC_COUNTRY, CB_ADDSTRING, country_items, sizeof country_items / sizeof country_items[0]);
    fill(frame, IDC_CITY, CB_ADDSTRING, city_items, sizeof city_items / sizeof city_items[0]);
    fill(frame, IDC_CARRIER, CB_ADDSTRING, carrier_items, sizeof carrier_items / sizeof carrier_items[0]);
    /* A new bar sits at 0, which matches the labels' "Quantity: 0" and "Priority: 0"; FALSE skips
       redrawing bars not yet shown. */
    SetScrollRange(GetDlgItem(frame, IDC_QUANTITY_BAR), SB_CTL, 0, 100, FALSE);
    SetScrollRange(GetDlgItem(frame, IDC_PRIORITY_BAR), SB_CTL, 0, 10, FALSE);
}

/* A scroll-bar control only moves when told: the form moves it and shows the position. */
static void scroll_control(HWND frame, HWND bar, WPARAM wParam) {
    /* The step starts from the bar's present position, and the clamp below uses the range
       fill_lists gave it. */
    int pos = GetScrollPos(bar, SB_CTL), low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    switch (LOWORD(wParam)) {
    /* Lines move by 1 and pages by 10 on both bars: priority 5 with SB_PAGEDOWN gives 15, which
       the clamp below turns into 10. */
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= 10; break;
    case SB_PAGEDOWN: pos += 10; break;
    case SB_THUMBTRACK:
    /* The thumb position arrives in the 16-bit high word. */
    case SB_THUMBPOSITION: pos = (short)HIWORD(wParam); break;
    case SB_TOP: pos = low; break;
    case SB_BOTTOM: pos = high; break;
    /* SB_ENDSCROLL and other codes change nothing. */
    default: return;
    }
    if (pos < low) pos = low;
    if (pos > high) pos = high;
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    /* Any bar other than the quantity bar is treated as the priority bar. */
    int quantity = GetDlgCtrlID(bar) == IDC_QUANTITY_BAR;
    char label[32];
    wsprintf(label, quantity ? "Quantity: %d" : "Priority: %d", pos);
    SetWindowText(GetDlgItem(frame, quantity ? IDC_QUANTITY_LABEL : IDC_PRIORITY_LABEL), label);
}

/* Fills the row with the highlight or window colour, depending on selection, then fills the item's
   colour inset 3 pixels at the sides and 2 at top and bottom, so a 16-pixel row shows a 12-pixel
   bar. An itemID of -1 means an empty list and draws nothing. */
static void draw_swatch(const DRAWITEMSTRUCT *d) {
    if (d->itemID == (UINT)-1) return;
    HBRUSH fill_brush = CreateSolidBrush((COLORREF)d->itemData);
    RECT r = d->rcItem;
    FillRect(d->hDC, &r, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    InflateRect(&r, -3, -2);
    FillRect(d->hDC, &r, fill_brush);
    DeleteObject(fill_brush);
    if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

/* The Name edit, set by create_controls for WM_SETFOCUS; it stays NULL if that edit failed, and
   the frame then keeps the focus. */
static HWND first_tab_stop;

/* Runs inside WM_CREATE, before WinMain's CreateWindow returns; a control that fails is logged,
   and the rest are still made. */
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
    fill_lists(frame);
}

static LRESULT CALLBACK form_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        /* The instance comes from CREATESTRUCT because the frame's CreateWindow call is still
           running. */
        create_controls(hwnd, ((LPCREATESTRUCT)lParam)->hInstance);
        return 0;
    case WM_SETFOCUS:
        if (first_tab_stop) SetFocus(first_tab_stop);
        return 0;
    case WM_COMMAND:
        /* Menu and accelerator commands carry lParam 0 and are handled first; control
           notifications fall through. */
        if (demoform_menu_command(hwnd, wParam, lParam)) return 0;
        /* A plain check box is the application's to toggle. */
        if (LOWORD(wParam) == IDC_GIFT && HIWORD(wParam) == BN_CLICKED) {
            /* A checked box becomes unchecked; any other state becomes checked. */
            LRESULT state = SendDlgItemMessage(hwnd, IDC_GIFT, BM_GETCHECK, 0, 0);
            SendDlgItemMessage(hwnd, IDC_GIFT, BM_SETCHECK,
                               state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        }
        /* Every other command is consumed here. */
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        /* Only scroll-bar controls put their handle in lParam. */
        if (lParam) scroll_control(hwnd, (HWND)lParam, wParam);
        return 0;
    case WM_MEASUREITEM:
        /* wParam is the control ID, so only the swatch list is sized, at 16 pixels per row. This
           message arrives while create_controls makes the list. */
        if (wParam == IDC_SWATCHES) ((MEASUREITEMSTRUCT *)lParam)->itemHeight = 16;
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_SWATCHES) draw_swatch((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
    case WM_DESTROY:
        /* Ends demoform_message_loop with code 0. */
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
    /* demoform_attach_menus later adds the menu bar's height to 356, so the client area keeps room
       for the controls. */
    HWND frame = CreateWindow(DEMOFORM_CLASS, DEMOFORM_TITLE, WS_OVERLAPPEDWINDOW, 20, 20, 604,
                              356, NULL, NULL, instance, NULL);
    if (!frame) return app_exit(1);
    demoform_attach_menus(frame, instance);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    /* Logged after the first paint, once per run. */
    app_log("ready %08lx", app_handle(frame));
    return demoform_message_loop(frame);
}
