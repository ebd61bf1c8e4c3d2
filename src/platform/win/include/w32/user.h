/* Window-manager functions of the Win32 subset: classes, windows, messages, focus, input,
 * hooks, caret, message boxes and clipboard. Text is ANSI; each text function also answers
 * to its ...A name. */
#ifndef W32_USER_H
#define W32_USER_H

#include "constants.h"

/* ---- classes --------------------------------------------------------------------------- */
W32API ATOM WINAPI RegisterClass(const WNDCLASS *wndClass);
/* className is LPCSTR, the type MAKEINTATOM yields, so an ATOM from RegisterClass can be given
   here through MAKEINTATOM as well as a name string. */
W32API BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE instance);
W32API int WINAPI GetClassName(HWND hwnd, LPSTR className, int maxCount);
W32API DWORD WINAPI GetClassLong(HWND hwnd, int index);
/* GetClassLong returns a 32-bit DWORD and GetClassLongPtr a pointer-sized ULONG_PTR; a pointer or
   handle read through the former loses its upper 32 bits. */
W32API ULONG_PTR WINAPI GetClassLongPtr(HWND hwnd, int index);
/* Each ...A name is a macro for the unsuffixed function, so both spellings call one exported
   symbol; being macros, they also rename any other identifier spelled the same way. */
#define RegisterClassA RegisterClass
#define UnregisterClassA UnregisterClass
#define GetClassNameA GetClassName
#define GetClassLongA GetClassLong
#define GetClassLongPtrA GetClassLongPtr

/* ---- window life and layout ------------------------------------------------------------ */
W32API HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                  DWORD style, int x, int y, int width, int height,
                                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowExA CreateWindowEx
/* CreateWindow only fills in an exStyle of 0; each argument appears once in the expansion, so none
   is evaluated twice. */
#define CreateWindow(c, n, s, x, y, w, h, p, m, i, l) \
    CreateWindowEx(0, c, n, s, x, y, w, h, p, m, i, l)
#define CreateWindowA CreateWindow
W32API BOOL WINAPI DestroyWindow(HWND hwnd);
W32API BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow);
W32API BOOL WINAPI UpdateWindow(HWND hwnd);
W32API BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
W32API BOOL WINAPI RedrawWindow(HWND hwnd, const RECT *update, HRGN updateRegion, UINT flags);
W32API BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
W32API BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                UINT flags);
W32API BOOL WINAPI BringWindowToTop(HWND hwnd);

/* ---- the window tree ------------------------------------------------------------------- */
W32API HWND WINAPI GetWindow(HWND hwnd, UINT relation);
W32API HWND WINAPI GetParent(HWND hwnd);
W32API HWND WINAPI SetParent(HWND child, HWND newParent);
W32API HWND WINAPI GetDesktopWindow(void);
/* The parent comes first here, the reverse of SetParent's (child, newParent) order. */
W32API BOOL WINAPI IsChild(HWND parent, HWND hwnd);
W32API HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName);
W32API HWND WINAPI FindWindowEx(HWND parent, HWND childAfter, LPCSTR className,
                                LPCSTR windowName);
#define FindWindowA FindWindow
#define FindWindowExA FindWindowEx
/* lParam is pointer-sized, so a pointer to the caller's own state fits in it whole. */
W32API BOOL WINAPI EnumWindows(WNDENUMPROC enumProc, LPARAM lParam);
W32API BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC enumProc, LPARAM lParam);

/* ---- state ----------------------------------------------------------------------------- */
W32API BOOL WINAPI IsWindow(HWND hwnd);
W32API BOOL WINAPI IsWindowVisible(HWND hwnd);
W32API BOOL WINAPI IsWindowEnabled(HWND hwnd);
W32API BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
W32API BOOL WINAPI IsIconic(HWND hwnd);
W32API BOOL WINAPI IsZoomed(HWND hwnd);

/* ---- window fields --------------------------------------------------------------------- */
W32API LONG WINAPI GetWindowLong(HWND hwnd, int index);
/* LONG is 32 bits here even though C's long is 64 bits on this platform, so a pointer stored with
   SetWindowLong is cut to its low half; pointer fields go through the ...Ptr pair, whose LONG_PTR
   is intptr_t. */
W32API LONG WINAPI SetWindowLong(HWND hwnd, int index, LONG value);
W32API LONG_PTR WINAPI GetWindowLongPtr(HWND hwnd, int index);
W32API LONG_PTR WINAPI SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
#define GetWindowLongA GetWindowLong
#define SetWindowLongA SetWindowLong
#define GetWindowLongPtrA GetWindowLongPtr
#define SetWindowLongPtrA SetWindowLongPtr
/* proc has the WNDPROC type of types.h, so a procedure kept as a LONG_PTR must be cast back to
   WNDPROC to be passed here. */
W32API LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                     LPARAM lParam);
#define CallWindowProcA CallWindowProc
W32API int WINAPI GetDlgCtrlID(HWND hwnd);
W32API HWND WINAPI GetDlgItem(HWND dialog, int id);

/* ---- texts ----------------------------------------------------------------------------- */
W32API int WINAPI GetWindowText(HWND hwnd, LPSTR text, int maxCount);
W32API BOOL WINAPI SetWindowText(HWND hwnd, LPCSTR text);
W32API int WINAPI GetWindowTextLength(HWND hwnd);
#define GetWindowTextA GetWindowText
#define SetWindowTextA SetWindowText
#define GetWindowTextLengthA GetWindowTextLength

/* ---- geometry -------------------------------------------------------------------------- */
W32API BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
W32API BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
W32API BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
W32API BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
W32API HWND WINAPI WindowFromPoint(POINT point);
W32API HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
W32API int WINAPI GetSystemMetrics(int index);
/* GetSysColor returns DWORD, the type COLORREF is defined as, so GetRValue, GetGValue and
   GetBValue apply to it directly. */
W32API DWORD WINAPI GetSysColor(int index);

/* ---- messages -------------------------------------------------------------------------- */
W32API BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
W32API BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                               UINT removeFlags);
W32API BOOL WINAPI TranslateMessage(const MSG *msg);
W32API LRESULT WINAPI DispatchMessage(const MSG *msg);
W32API LRESULT WINAPI SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/* result points at a DWORD_PTR, which is pointer-sized and so wide enough for a whole LRESULT. */
W32API LRESULT WINAPI SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam, UINT flags, UINT timeout,
                                         PDWORD_PTR result);
W32API BOOL WINAPI PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/* threadId is a DWORD, the type GetWindowThreadProcessId returns, so that value can be passed
   straight in. */
W32API BOOL WINAPI PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam,
                                     LPARAM lParam);
W32API void WINAPI PostQuitMessage(int exitCode);
W32API LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam,
                                         LPARAM lParam);
W32API LRESULT WINAPI DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
W32API BOOL WINAPI WaitMessage(void);
/* GetMessagePos returns a 32-bit DWORD; GET_X_LPARAM and GET_Y_LPARAM still accept it, because
   LOWORD and HIWORD widen their argument to DWORD_PTR first. */
W32API DWORD WINAPI GetMessagePos(void);
/* GetMessageTime returns a signed LONG while MSG.time is an unsigned DWORD of the same 32 bits;
   comparing the two needs a cast to one type. */
W32API LONG WINAPI GetMessageTime(void);
#define GetMessageA GetMessage
#define PeekMessageA PeekMessage
#define DispatchMessageA DispatchMessage
#define SendMessageA SendMessage
#define SendMessageTimeoutA SendMessageTimeout
#define PostMessageA PostMessage
#define PostThreadMessageA PostThreadMessage
#define SendDlgItemMessageA SendDlgItemMessage
#define DefWindowProcA DefWindowProc

/* ---- timers ---------------------------------------------------------------------------- */
W32API UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
W32API BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

/* ---- scroll bars: SB_HORZ and SB_VERT of a window, SB_CTL of a ScrollBar control ------ */
W32API int WINAPI GetScrollPos(HWND hwnd, int bar);
W32API int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
W32API BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
W32API BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
W32API BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show);
/* SCROLLINFO.nPage is an unsigned UINT while nMin, nMax and nPos are signed ints, so mixing them
   in arithmetic converts the ints to unsigned. */
W32API int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
W32API BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);

/* ---- focus, activation, capture -------------------------------------------------------- */
W32API HWND WINAPI SetFocus(HWND hwnd);
W32API HWND WINAPI GetFocus(void);
W32API BOOL WINAPI SetForegroundWindow(HWND hwnd);
W32API HWND WINAPI GetForegroundWindow(void);
W32API HWND WINAPI SetActiveWindow(HWND hwnd);
W32API HWND WINAPI GetActiveWindow(void);
W32API HWND WINAPI SetCapture(HWND hwnd);
W32API BOOL WINAPI ReleaseCapture(void);
W32API HWND WINAPI GetCapture(void);

/* ---- cursor ---------------------------------------------------------------------------- */
W32API BOOL WINAPI GetCursorPos(LPPOINT point);
W32API BOOL WINAPI SetCursorPos(int x, int y);
/* HCURSOR is HICON, so the compiler treats LoadIcon's and LoadCursor's results as one type and
   does not check which kind a handle holds. */
W32API HCURSOR WINAPI SetCursor(HCURSOR cursor);
W32API HCURSOR WINAPI LoadCursor(HINSTANCE instance, LPCSTR cursorName);
W32API HICON WINAPI LoadIcon(HINSTANCE instance, LPCSTR iconName);
#define LoadCursorA LoadCursor
#define LoadIconA LoadIcon
W32API BOOL WINAPI MessageBeep(UINT type);

/* ---- keyboard and mouse ---------------------------------------------------------------- */
W32API SHORT WINAPI GetKeyState(int virtualKey);
W32API SHORT WINAPI GetAsyncKeyState(int virtualKey);
W32API BOOL WINAPI GetKeyboardState(PBYTE keyState);
W32API void WINAPI keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);
/* dx and dy are unsigned DWORDs, so a negative value passed in arrives as its 32-bit
   two's-complement bits, e.g. -5 as 0xFFFFFFFB. */
W32API void WINAPI mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
W32API UINT WINAPI GetDoubleClickTime(void);
W32API BOOL WINAPI SetDoubleClickTime(UINT milliseconds);

/* ---- hooks ----------------------------------------------------------------------------- */
W32API HHOOK WINAPI SetWindowsHookEx(int hookId, HOOKPROC proc, HINSTANCE module,
                                     DWORD threadId);
W32API BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
/* Its code, wParam and lParam match HOOKPROC's parameters, so a hook procedure can pass its own
   arguments on unchanged along with the HHOOK SetWindowsHookEx returned. */
W32API LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
#define SetWindowsHookExA SetWindowsHookEx

/* ---- caret ----------------------------------------------------------------------------- */
W32API BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
W32API BOOL WINAPI DestroyCaret(void);
W32API BOOL WINAPI ShowCaret(HWND hwnd);
W32API BOOL WINAPI HideCaret(HWND hwnd);
W32API BOOL WINAPI SetCaretPos(int x, int y);
W32API BOOL WINAPI GetCaretPos(LPPOINT point);
W32API UINT WINAPI GetCaretBlinkTime(void);
W32API BOOL WINAPI SetCaretBlinkTime(UINT milliseconds);

/* ---- message boxes --------------------------------------------------------------------- */
W32API int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBoxA MessageBox

/* ---- menus ---------------------------------------------------------------------------- */
W32API HMENU WINAPI CreateMenu(void);
W32API HMENU WINAPI CreatePopupMenu(void);
W32API BOOL WINAPI DestroyMenu(HMENU menu);
W32API BOOL WINAPI IsMenu(HMENU menu);
/* idNewItem is pointer-sized, so an HMENU cast to UINT_PTR fits in it as well as a command id. */
W32API BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR text);
W32API BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text);
W32API BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text);
W32API BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
W32API BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
W32API UINT WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
W32API DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
W32API BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
W32API int WINAPI GetMenuItemCount(HMENU menu);
W32API UINT WINAPI GetMenuItemID(HMENU menu, int position);
W32API UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
W32API int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
W32API HMENU WINAPI GetSubMenu(HMENU menu, int position);
W32API BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
W32API HMENU WINAPI GetMenu(HWND hwnd);
W32API BOOL WINAPI DrawMenuBar(HWND hwnd);
W32API HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
W32API BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd,
                                  const RECT *rect);
#define AppendMenuA AppendMenu
#define InsertMenuA InsertMenu
#define ModifyMenuA ModifyMenu
#define GetMenuStringA GetMenuString

/* ---- threads of windows ---------------------------------------------------------------- */
W32API DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

/* ---- clipboard ------------------------------------------------------------------------- */
W32API BOOL WINAPI OpenClipboard(HWND owner);
W32API BOOL WINAPI CloseClipboard(void);
W32API BOOL WINAPI EmptyClipboard(void);
W32API BOOL WINAPI IsClipboardFormatAvailable(UINT format);
W32API HANDLE WINAPI GetClipboardData(UINT format);
/* HGLOBAL is a typedef of HANDLE, so an HGLOBAL passes in here, and comes back from
   GetClipboardData, with no cast. */
W32API HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);

#endif /* W32_USER_H */
