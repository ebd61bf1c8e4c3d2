// The scroll bar's mouse loop.
#include "platform/win/client/core/scroll_tracking.h"

namespace w32::client {

namespace {

// Win32 leaves timer IDs to applications; the loop's own one sits where they do not go.
constexpr UINT_PTR kRepeatTimer = 0xFFF5;
// An arrow or track press first repeats after 400 ms, and after each tick the timer is set again
// to 100 ms, so a held button sends its code at once, then at 400 ms, 500 ms, 600 ms and so on.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;

// The coordinate along the bar's axis: y for a vertical bar, x for a horizontal one. along_start
// gives a rectangle's leading edge on that same axis.
int along(const ScrollLayout& layout, POINT p) { return layout.vertical ? p.y : p.x; }
int along_start(const ScrollLayout& layout, const Rect& r) { return layout.vertical ? r.top : r.left; }

}  // namespace

// The thumb and no part both give -1. track_scroll sends these codes only for arrow and track
// presses; a thumb press reports through SB_THUMBTRACK and SB_THUMBPOSITION instead.
int scroll_code_of(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return -1;
    }
}

// The layout taken at the press is used to turn thumb drags into positions. Each repeat tick reads
// t.layout() afresh, so a held page press stops sending once the moving thumb reaches the pointer.
void track_scroll(const ScrollTracking& t, POINT press) {
    ScrollLayout start = t.layout();
    ScrollRange range = t.range();
    ScrollPart part = scroll_part_at(start, press.x, press.y);
    if (part == ScrollPart::None) return;
    UINT message = start.vertical ? WM_VSCROLL : WM_HSCROLL;
    auto notify = [&](int code, int pos) {
        SendMessage(t.notify, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(t.control));
    };
    SetCapture(t.capture);
    bool thumb = part == ScrollPart::Thumb;
    // grip is where the press fell inside the thumb. A press at y 130 on a thumb whose top is at
    // 120 gives 10, so a later move to y 150 asks for the position of a thumb top at 140, keeping
    // the same spot under the pointer.
    int grip = thumb ? along(start, press) - along_start(start, start.thumb) : 0;
    // Starts from the current position, so moves that land on the same position send nothing, and
    // an undragged thumb ends with SB_THUMBPOSITION at the position it had.
    int thumb_pos = range.clamp(range.pos);
    POINT last = press;
    if (!thumb) {
        notify(scroll_code_of(part), 0);
        SetTimer(t.capture, kRepeatTimer, kFirstRepeatMs, nullptr);
    }
    MSG m;
    while (GetCapture() == t.capture && IsWindow(t.capture)) {
        BOOL got = GetMessage(&m, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT; posting it again lets the application's own loop still
        // see it once the drag ends. An error (-1) just ends the loop.
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.hwnd == t.capture && m.message == WM_TIMER && m.wParam == kRepeatTimer) {
            // Repeats only while the pointer stays on the part that was pressed.
            if (scroll_part_at(t.layout(), last.x, last.y) == part) notify(scroll_code_of(part), 0);
            SetTimer(t.capture, kRepeatTimer, kRepeatMs, nullptr);
            continue;
        }
        // Mouse messages for the capture window are consumed here and never dispatched; their
        // client points become bar points by adding client_to_bar.
        if (m.hwnd == t.capture && m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            last = {GET_X_LPARAM(m.lParam) + t.client_to_bar.x, GET_Y_LPARAM(m.lParam) + t.client_to_bar.y};
            if (m.message == WM_LBUTTONUP) break;
            if (thumb && m.message == WM_MOUSEMOVE) {
                int pos = scroll_pos_for_thumb(start, range, along(start, last) - grip);
                if (pos != thumb_pos) {
                    thumb_pos = pos;
                    notify(SB_THUMBTRACK, pos);
                }
            }
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The timer is killed and the capture released only if still held. SB_ENDSCROLL goes last,
    // after SB_THUMBPOSITION for a thumb press.
    if (!thumb) KillTimer(t.capture, kRepeatTimer);
    if (GetCapture() == t.capture) ReleaseCapture();
    if (thumb) notify(SB_THUMBPOSITION, thumb_pos);
    notify(SB_ENDSCROLL, 0);
}

}  // namespace w32::client
