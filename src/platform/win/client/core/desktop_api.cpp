// Focus, activation, capture, cursor, key state, hardware input, the caret and the
// clipboard: thin calls on what the desktop decides for everyone.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"

#include <cstring>

using namespace w32::client;
namespace wire = w32::wire;

namespace {

// Sends the bare opcode and reads one u32 window id from the answer; any failed request gives
// null, so null cannot tell "no such window" from a failed request.
HWND ask_hwnd(wire::Op op, Wait wait = Wait::Quiet) {
    wire::Writer w(op);
    Answer a = request(w, wait);
    return a.ok() ? to_hwnd(a.reader().u32()) : nullptr;
}

// Writes the window id of `arg` before sending; the setters below pass Wait::Serving, while the
// getters use the Quiet default.
HWND ask_hwnd(wire::Op op, HWND arg, Wait wait) {
    wire::Writer w(op);
    w.u32(from_hwnd(arg));
    Answer a = request(w, wait);
    return a.ok() ? to_hwnd(a.reader().u32()) : nullptr;
}

// For requests whose answer carries nothing but success or failure.
bool simple(wire::Writer& w) { return request(w).ok(); }

// The handle GetClipboardData last returned; it is shared by every thread of the process and is
// freed and replaced on each successful read.
HGLOBAL clipboard_copy = nullptr;

}  // namespace

extern "C" {

HWND SetFocus(HWND hwnd) {
    // A null hwnd is still sent to the desktop; only a non-null handle that is not a window fails
    // here, without any request.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return ask_hwnd(wire::Op::SetFocus, hwnd, Wait::Serving);
}

HWND GetFocus(void) {
    wire::Writer w(wire::Op::GetFocus);
    // Asks for the focus of the calling thread only.
    w.u32(static_cast<uint32_t>(wire::FocusOf::CallingThread));
    Answer a = request(w);
    return a.ok() ? to_hwnd(a.reader().u32()) : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    wire::Writer w(wire::Op::SetForeground);
    w.u32(from_hwnd(hwnd));
    return request(w, Wait::Serving).ok();
}

HWND GetForegroundWindow(void) { return ask_hwnd(wire::Op::GetForeground); }
HWND SetActiveWindow(HWND hwnd) { return ask_hwnd(wire::Op::SetActive, hwnd, Wait::Serving); }
HWND GetActiveWindow(void) { return ask_hwnd(wire::Op::GetActive); }
HWND SetCapture(HWND hwnd) { return ask_hwnd(wire::Op::SetCapture, hwnd, Wait::Serving); }
HWND GetCapture(void) { return ask_hwnd(wire::Op::GetCapture); }

BOOL ReleaseCapture(void) {
    wire::Writer w(wire::Op::ReleaseCapture);
    return request(w, Wait::Serving).ok();
}

BOOL GetCursorPos(LPPOINT pt) {
    wire::Writer w(wire::Op::GetCursorPos);
    Answer a = request(w);
    if (!a.ok() || !pt) return FALSE;
    auto r = a.reader();
    pt->x = r.i32();
    pt->y = r.i32();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    wire::Writer w(wire::Op::SetCursorPos);
    w.i32(x).i32(y);
    return simple(w);
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Kept per thread and never sent to the desktop: the call only swaps the remembered cursor and
    // returns the previous one, null on a thread's first call.
    thread_local HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    return old;
}

// The name pointer itself serves as the handle; the instance is not used.
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }
BOOL MessageBeep(UINT) { return TRUE; }

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    uint8_t s = thread_state().key_state[vk];
    // The thread's key byte maps bit 0x80 (down) to the sign bit and keeps bit 0 (toggled), so a
    // byte of 0x81 gives 0x8001.
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

BOOL GetKeyboardState(PBYTE out) {
    if (!out) return FALSE;
    std::memcpy(out, thread_state().key_state, 256);
    return TRUE;
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    wire::Writer w(wire::Op::GetAsyncKeyState);
    w.u8(static_cast<uint8_t>(vk));
    Answer a = request(w);
    if (!a.ok()) return 0;
    uint32_t s = a.reader().u32();
    // Same mapping as GetKeyState, but from the desktop's state at the moment of the call rather
    // than the thread's.
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR) {
    wire::Writer w(wire::Op::KeyEvent);
    w.u8(vk).u8(scan).u32(flags);
    simple(w);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
    auto x = static_cast<int32_t>(dx), y = static_cast<int32_t>(dy);
    // Without a link or process info, absolute coordinates go out unscaled.
    if ((flags & MOUSEEVENTF_ABSOLUTE) && link() && process().info) {
        // Absolute positions are normalized, 0 to 65,535 across the screen; the desktop
        // takes pixels.
        const auto* info = process().info;
        // 64-bit arithmetic keeps the product from overflowing; dx 32768 on a 1920-pixel-wide
        // screen gives 32768 * 1920 / 65536 = 960.
        x = static_cast<int32_t>(static_cast<int64_t>(dx & 0xFFFF) * info->screen_width / 65536);
        y = static_cast<int32_t>(static_cast<int64_t>(dy & 0xFFFF) * info->screen_height / 65536);
    }
    wire::Writer w(wire::Op::MouseEvent);
    w.u32(flags).i32(x).i32(y).u32(data);
    simple(w);
}

UINT GetDoubleClickTime(void) {
    // Without a link or process info the default of 500 ms is returned.
    if (!link() || !process().info) return 500;
    return process().info->double_click_time.load();
}

BOOL SetDoubleClickTime(UINT ms) {
    wire::Writer w(wire::Op::SetDoubleClickTime);
    // Zero asks for the 500 ms default.
    w.u32(ms ? ms : 500);
    return simple(w);
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    wire::Writer w(wire::Op::CaretCreate);
    w.u32(from_hwnd(hwnd)).i32(width).i32(height);
    return simple(w);
}

BOOL DestroyCaret(void) {
    wire::Writer w(wire::Op::CaretDestroy);
    return simple(w);
}

BOOL ShowCaret(HWND) {
    wire::Writer w(wire::Op::CaretShow);
    w.u32(1);
    return simple(w);
}

BOOL HideCaret(HWND) {
    wire::Writer w(wire::Op::CaretShow);
    w.u32(0);
    return simple(w);
}

BOOL SetCaretPos(int x, int y) {
    wire::Writer w(wire::Op::CaretSetPos);
    w.i32(x).i32(y);
    return simple(w);
}

BOOL GetCaretPos(LPPOINT pt) {
    wire::Writer w(wire::Op::CaretGetPos);
    Answer a = request(w);
    if (!a.ok() || !pt) return FALSE;
    auto r = a.reader();
    // The answer starts with a u32 that is skipped before the position.
    r.u32();
    pt->x = r.i32();
    pt->y = r.i32();
    return TRUE;
}

UINT GetCaretBlinkTime(void) {
    // Without a link or process info the default of 530 ms is returned.
    if (!link() || !process().info) return 530;
    return process().info->caret_blink_time.load();
}

BOOL SetCaretBlinkTime(UINT ms) {
    wire::Writer w(wire::Op::SetCaretBlinkTime);
    w.u32(ms);
    return simple(w);
}

BOOL OpenClipboard(HWND owner) {
    wire::Writer w(wire::Op::ClipboardOpen);
    w.u32(from_hwnd(owner));
    bool opened = simple(w);
    // The flag is set only when the desktop agreed, so GetClipboardData on this thread refuses to
    // read otherwise.
    if (opened) thread_state().clipboard_open = true;
    return opened;
}

BOOL CloseClipboard(void) {
    wire::Writer w(wire::Op::ClipboardClose);
    // Cleared before the request, so even a failed close leaves the thread's flag cleared.
    thread_state().clipboard_open = false;
    return simple(w);
}

BOOL EmptyClipboard(void) {
    wire::Writer w(wire::Op::ClipboardEmpty);
    return simple(w);
}

BOOL IsClipboardFormatAvailable(UINT format) {
    wire::Writer w(wire::Op::ClipboardGet);
    w.u32(format);
    // Reuses the read request; any successful answer counts as available and its text is
    // discarded.
    return simple(w);
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    // Only CF_TEXT with a non-null handle is accepted; every other format returns null.
    if (format != CF_TEXT || !data) return nullptr;
    auto* text = static_cast<const char*>(GlobalLock(data));
    if (!text) return nullptr;
    wire::Writer w(wire::Op::ClipboardSet);
    // strnlen bounded by GlobalSize stops at the first NUL or at the end of the block, whichever
    // comes first.
    w.u32(format).str(std::string(text, ::strnlen(text, GlobalSize(data))));
    GlobalUnlock(data);
    if (!simple(w)) return nullptr;
    // The clipboard owns what it was given.
    GlobalFree(data);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    // As in Win32, the data is read only while the caller holds the clipboard open.
    if (!thread_state().clipboard_open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    wire::Writer w(wire::Op::ClipboardGet);
    w.u32(format);
    Answer a = request(w);
    if (!a.ok()) return nullptr;
    std::string text = a.reader().str();
    // The handle stays valid until the next call, as the clipboard's own copy would.
    if (clipboard_copy) GlobalFree(clipboard_copy);
    // One extra byte holds the NUL that memcpy copies from c_str().
    clipboard_copy = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!clipboard_copy) return nullptr;
    auto* p = static_cast<char*>(GlobalLock(clipboard_copy));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(clipboard_copy);
    return clipboard_copy;
}

}  // extern "C"
