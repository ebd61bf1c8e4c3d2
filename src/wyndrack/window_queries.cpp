// The focus and foreground as the library sees them, the thin queries of one window, its
// rectangles and state, and the look-up settings.
#include <algorithm>
#include <cstring>
#include <string>

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/window_facts.h"
#include "wyndrack/window_search.h"

namespace wr {
namespace {

// Values are narrowed to short, and a null pointer skips that output, so callers ask only for the
// coordinates they want.
void store(short* target, LONG value) {
    if (target) *target = static_cast<short>(value);
}

// Turns edges into position and size: left 10, top 20, right 110, bottom 70 stores x 10, y 20,
// width 100, height 50. Always returns 0, the success code the rectangle functions pass on.
short store_rect(const RECT& r, short* x, short* y, short* width, short* height) {
    store(x, r.left);
    store(y, r.top);
    store(width, r.right - r.left);
    store(height, r.bottom - r.top);
    return 0;
}

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

HWND grQueryFocus(void) {
    // The focus and the modal window come from the library's tracking block, not from the system;
    // with no block both queries give null.
    const TrackingBlock* block = library().tracking.block();
    return block ? handle_from_field(block->focus_window) : nullptr;
}

// Waits for a foreground window; a desktop that shows none within the look-up time-out
// gives null rather than a test that never ends.
HWND grGetActiveWindow(void) {
    const DWORD start = GetTickCount();
    HWND foreground = GetForegroundWindow();
    // The unsigned subtraction keeps the elapsed time right even when the tick count wraps around.
    while (!foreground && GetTickCount() - start <= library().timeout_ms) {
        grSwitchProcess();
        foreground = GetForegroundWindow();
    }
    return foreground;
}

HWND grGetSysModalWindow(void) {
    const TrackingBlock* block = library().tracking.block();
    return block ? handle_from_field(block->modal_window) : nullptr;
}

short grGetWindowText(HWND window, char* buffer, short size) {
    if (!buffer || size <= 0) return -1;
    // Reads into zero-filled scratch memory of the caller's size and copies out only up to the
    // terminator, so the caller's buffer never receives more than size bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    if (!memory) return -1;
    char* text = static_cast<char*>(GlobalLock(memory));
    SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text));
    // Forces a terminator into the last byte, whatever the window wrote.
    text[size - 1] = '\0';
    std::memcpy(buffer, text, std::strlen(text) + 1);
    GlobalUnlock(memory);
    GlobalFree(memory);
    return 0;
}

short grGetWindowTextLen(HWND window) {
    // A ComboBox gets a fixed 1000 without the window being asked; for any other window the
    // reported length is narrowed to short.
    if (window_class(window) == "ComboBox") return 1000;
    return static_cast<short>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

short grGetClassName(HWND window, char* buffer, short size) {
    if (!buffer || size <= 0) return -1;
    const std::string name = window_class(window);
    // Cuts to size - 1 characters to leave room for the terminator: class "Button" with size 4
    // gives "But".
    const std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return 0;
}

short grGetClassLen(HWND window) { return static_cast<short>(window_class(window).size()); }

HWND grGetDlgItem(HWND window, WORD id) { return GetDlgItem(window, id); }

WORD grGetDlgCtrlID(HWND window) { return static_cast<WORD>(GetDlgCtrlID(window)); }

BOOL grIsValidWindow(HWND window) { return IsWindow(window); }

DWORD grGetWindowTask(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

short grGenGetWindowRect(HWND window, short* x, short* y, short* width, short* height) {
    // A handle that has died since its look-up is reported and gives -1 before any rectangle is
    // read.
    if (!still_exists(window)) return -1;
    RECT r{};
    GetWindowRect(window, &r);
    return store_rect(r, x, y, width, height);
}

short grGenGetClientRect(HWND window, short* x, short* y, short* width, short* height) {
    if (!still_exists(window)) return -1;
    RECT r{};
    GetClientRect(window, &r);
    // Client coordinates start at 0,0, so right and bottom are the size; mapping the origin to the
    // screen gives the position. A client area at screen 100,50 of 300 by 200 stores 100, 50, 300,
    // 200.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const RECT on_screen{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
    return store_rect(on_screen, x, y, width, height);
}

short grGetWindowRect(const char* parent, const char* class_name, const char* text, WORD id,
                      short* x, short* y, short* width, short* height) {
    // The plain forms wait for a visible match up to the time-out; a failed look-up has already
    // been reported and gives -1.
    HWND window = look_up(parent, class_name, text, id);
    return window ? grGenGetWindowRect(window, x, y, width, height) : -1;
}

short grGetClientRect(const char* parent, const char* class_name, const char* text, WORD id,
                      short* x, short* y, short* width, short* height) {
    HWND window = look_up(parent, class_name, text, id);
    return window ? grGenGetClientRect(window, x, y, width, height) : -1;
}

short grGenGetWindowState(HWND window) { return static_cast<short>(window_state(window)); }

short grGetWindowState(const char* parent, const char* class_name, const char* text, WORD id) {
    HWND window = look_up(parent, class_name, text, id);
    return window ? grGenGetWindowState(window) : -1;
}

// Kept in milliseconds for the waiting loops, so 5 becomes 5000.
void grSetTimeOut(DWORD seconds) { library().timeout_ms = seconds * 1000; }

void grSetBaseResolution(short width, short height) {
    library().base_width = width;
    library().base_height = height;
}

}  // extern "C"
