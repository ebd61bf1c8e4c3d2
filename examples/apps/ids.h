/* Names, control IDs and log formats shared by the demonstration applications and the
 * tests that drive them.
 *
 * Every application takes "/log FILE" and appends one line per event to FILE, written and
 * flushed at once. Handles are printed as 8 hexadecimal digits, as `w32ctl tree` prints
 * them. The lines:
 *   ready HWND                          the main window exists (once)
 *   exit CODE                           WinMain returns
 *   WM_COMMAND id=ID code=CODE name=NAME ctl=HWND
 *                                       NAME: BN_..., EN_..., LBN_... or CBN_... for a
 *                                       control (ctl not 0),
 *                                       "menu" or "accelerator" without a control
 *   WM_SYSCOMMAND cmd=0xCMD name=NAME x=X y=Y
 *   WM_HSCROLL code=CODE name=SB_... pos=POS ctl=HWND      (and WM_VSCROLL)
 *   WM_PARENTNOTIFY event=NAME id=ID value=HEX
 * demokeys adds, for the window that receives them:
 *   WM_KEYDOWN wParam=0xVK lParam=0xLLLLLLLL    (also WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN,
 *                                                 WM_SYSKEYUP, WM_SYSCHAR; wParam has at
 *                                                 least 2 digits, lParam exactly 8)
 *   WM_LBUTTONDOWN x=X y=Y keys=0xMK in=client|frame      client mouse messages, client
 *                                                         coordinates
 *   WM_NCLBUTTONDOWN x=X y=Y hit=HTNAME(N) in=client|frame  non-client mouse messages,
 *                                                         screen coordinates
 *   WM_SETFOCUS other=HWND in=...       (WM_KILLFOCUS likewise)
 *   WM_ACTIVATE state=N minimized=N other=HWND in=frame
 * demodelay adds:
 *   hang                                before it stops answering (command 101)
 */
#ifndef DEMO_IDS_H
#define DEMO_IDS_H

/* ---- demoform ----------------------------------------------------------------------- */
#define DEMOFORM_CLASS "DemoForm"
#define DEMOFORM_TITLE "Order Entry"

#define IDC_OK 1 /* IDOK */
#define IDC_CANCEL 2 /* IDCANCEL */
#define IDC_APPLY 3
#define IDC_PRINT 4 /* always disabled */
#define IDC_NAME_LABEL 10
#define IDC_NAME 11 /* single-line edit */
#define IDC_TOTAL_LABEL 12
#define IDC_TOTAL 13 /* read-only edit */
#define IDC_NOTES_LABEL 14
#define IDC_NOTES 15 /* multi-line edit with a vertical scroll bar */
#define IDC_GIFT 20 /* check box that the application toggles */
#define IDC_EXPRESS 21 /* automatic three-state check box */
#define IDC_SHIPPING 30 /* group box */
#define IDC_ROAD 31 /* automatic radio buttons, one group */
#define IDC_RAIL 32
#define IDC_SEA 33

#define IDC_FRUIT 40 /* single-selection sorted list box (LBS_STANDARD) */
#define IDC_SIZES 41 /* LBS_MULTIPLESEL list box */
#define IDC_COLOURS 42 /* LBS_EXTENDEDSEL list box */
#define IDC_SWATCHES 43 /* owner-drawn list without strings: colours as item data */
#define IDC_COUNTRY 50 /* CBS_DROPDOWNLIST combo box */
#define IDC_CITY 51 /* CBS_DROPDOWN combo box */
#define IDC_CARRIER 52 /* CBS_SIMPLE combo box */
#define IDC_QUANTITY_BAR 60 /* horizontal scroll-bar control, 0-100 */
#define IDC_PRIORITY_BAR 61 /* vertical scroll-bar control, 0-10 */
#define IDC_QUANTITY_LABEL 62 /* "Quantity: N", follows the bar */
#define IDC_PRIORITY_LABEL 63 /* "Priority: N", follows the bar */

/* The lists' and combo boxes' items as the form adds them (sorted lists sort them). */
#define DEMOFORM_FRUIT_ITEMS "Cherry", "apple", "Banana", "Elder", "damson", "Fig", "Grape", "Kiwi"
#define DEMOFORM_SIZE_ITEMS "Small", "Medium", "Large", "Huge"
#define DEMOFORM_COLOUR_ITEMS "Red", "Green", "Blue", "White", "Black"
#define DEMOFORM_COUNTRY_ITEMS "France", "Norway", "Peru", "Japan"
#define DEMOFORM_CITY_ITEMS "Oslo", "Lima", "Kyoto"
#define DEMOFORM_CARRIER_ITEMS "Post", "Courier", "Freight"

/* demoform's menus, from its resources (menu and accelerator table DEMOFORM_MENU):
 *   &File: &New Ctrl+N, &Find... Ctrl+F, -, &Options > &View > &Zoom > Zoom &In, Zoom &Out;
 *          &View also &Plain; -, E&xit
 *   &Edit: &Undo (grayed and checked), -, &Copy, &Cut, -, &Paste
 *   &Help: &About..., &Question... (a Yes/No/Cancel box), &Notes... (a modeless dialog)
 *   !Go:   &Now, &Later
 * and "&About Order Entry" added to the system menu. The Find and About dialogs log their
 * WM_COMMAND messages as the frame does. Besides the WM_COMMAND lines it logs:
 *   find text=TEXT case=N               the Find dialog's OK
 *   dialog NAME result=N                a modal dialog (FIND, ABOUT) ended
 *   msgbox result=N                     the Yes/No/Cancel box ended */
#define DEMOFORM_MENU 1
#define IDM_NEW 200
#define IDM_FIND 201
#define IDM_EXIT 202
#define IDM_ZOOM_IN 210
#define IDM_ZOOM_OUT 211
#define IDM_VIEW_PLAIN 212
#define IDM_UNDO 220
#define IDM_COPY 221
#define IDM_CUT 222
#define IDM_PASTE 223
#define IDM_ABOUT 230
#define IDM_QUESTION 231
#define IDM_MODELESS 232
#define IDM_GO_NOW 240
#define IDM_GO_LATER 241
#define IDM_SYS_ABOUT 0x0110
#define IDC_FIND_TEXT 300
#define IDC_MATCH_CASE 301
#define IDC_ABOUT_ICON 302
#define IDC_NOTES_TEXT 303
#define DEMOFORM_FIND_TITLE "Find"
#define DEMOFORM_ABOUT_TITLE "About Order Entry"
#define DEMOFORM_NOTES_TITLE "Notes"

#define DEMOFORM_NAME_TEXT "Ada Lovelace"
#define DEMOFORM_TOTAL_TEXT "42.00"
#define DEMOFORM_NOTES_TEXT "First line\r\nSecond line\r\nThird line\r\nFourth line\r\nFifth line"

/* ---- demoframes ---------------------------------------------------------------------- */
#define DEMOFRAME_CLASS "DemoFrame"
#define DEMOFRAME_OTHER_CLASS "DemoFrameOther" /* same title as the first frame */
#define DEMOFRAME_STATE_CLASS "DemoState" /* the hidden, minimised and maximised frames */
#define DEMOFRAME_PANEL_CLASS "DemoPanel" /* the nested children */
#define DEMOFRAME_POPUP_CLASS "DemoPopup"
#define DEMOFRAME_FIRST_TITLE "Frame One" /* the main window */
#define DEMOFRAME_SECOND_TITLE "Frame Two"
#define DEMOFRAME_HIDDEN_TITLE "Hidden Frame"
#define DEMOFRAME_MINIMISED_TITLE "Minimised Frame"
#define DEMOFRAME_MAXIMISED_TITLE "Maximised Frame"
#define DEMOFRAME_POPUP_TITLE "Owned Popup" /* owned by the first frame */

/* Children of each of the first two frames (depth: 1 is a child of the frame):
 *   depth 1  IDC_OPEN    "&Open"
 *   depth 2    IDC_DETAILS "Details"
 *   depth 3      IDC_OPEN    "&Open"      (same text and ID as depth 1)
 *   depth 3      IDC_LEAF    "Leaf"
 *   depth 1  IDC_DETAILS "Details"        (same text and ID as depth 2)
 *   depth 2    IDC_LEAF    "&Open Later"
 */
#define IDC_OPEN 100
#define IDC_DETAILS 101
#define IDC_LEAF 102
#define DEMOFRAME_OPEN_TEXT "&Open"
#define DEMOFRAME_DETAILS_TEXT "Details"
#define DEMOFRAME_LEAF_TEXT "Leaf"
#define DEMOFRAME_OPEN_LATER_TEXT "&Open Later"

/* ---- demokeys ------------------------------------------------------------------------ */
#define DEMOKEYS_CLASS "DemoKeys"
#define DEMOKEYS_TITLE "Key Logger"
#define DEMOKEYS_CLIENT_CLASS "DemoKeysClient" /* the child that takes the focus */
#define IDC_KEYS_CLIENT 1

/* ---- demodelay ----------------------------------------------------------------------- */
/* "/delay MS": the frame appears MS after the start; "/exit MS": the program ends MS after
 * the start (without showing the frame when that comes first). */
#define DEMODELAY_CLASS "DemoDelay"
#define DEMODELAY_TITLE "Delayed Start"
#define IDM_DELAY_EXIT 100 /* WM_COMMAND: end the program */
#define IDM_DELAY_HANG 101 /* WM_COMMAND: stop answering messages for good */

#endif /* DEMO_IDS_H */
