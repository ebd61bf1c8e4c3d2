// Mouse operations and drags at screen, client, window or hit-test-area points.
#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/playback.h"
#include "wyndrack/reporting.h"
#include "wyndrack/window_search.h"

namespace wr {
namespace {

POINT scaled(short x, short y) {
    const LibraryState& lib = library();
    return {scale_coordinate(x, GetSystemMetrics(SM_CXSCREEN), lib.base_width, lib.base_height,
                             lib.base_width),
            scale_coordinate(y, GetSystemMetrics(SM_CYSCREEN), lib.base_width, lib.base_height,
                             lib.base_height)};
}

POINT client_to_screen(HWND window, POINT p) {
    ClientToScreen(window, &p);
    return p;
}

POINT window_to_screen(HWND window, POINT p) {
    RECT r{};
    GetWindowRect(window, &r);
    return {p.x + r.left, p.y + r.top};
}

short mouse_operation(short operation, POINT at) {
    MousePlayer& player = library().playback.mouse;
    if (!player.start_operation(operation, at.x, at.y))
        return fail_with_report(1105, "Invalid Mouse Operation");
    if (play_mouse() != 0) return -1;
    // The next click must never count as the second half of a double click.
    const DWORD start = GetTickCount();
    const DWORD double_click = GetDoubleClickTime();
    while (GetTickCount() - start < double_click) grSwitchProcess();
    return 0;
}

short drag(short button, POINT from, POINT to) {
    MousePlayer& player = library().playback.mouse;
    if (!player.start_drag(button, from.x, from.y, to.x, to.y))
        return fail_with_report(1104, "Invalid mouse button");
    return play_mouse();
}

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

short grScreenMouse(short operation, short x, short y) {
    return mouse_operation(operation, POINT{x, y});
}

short grGenClientMouse(HWND window, short operation, short x, short y) {
    if (!still_exists(window)) return -1;
    return mouse_operation(operation, client_to_screen(window, scaled(x, y)));
}

short grGenWindowMouse(HWND window, short operation, short x, short y) {
    if (!still_exists(window)) return -1;
    return mouse_operation(operation, window_to_screen(window, scaled(x, y)));
}

short grGenWindowAreaMouse(HWND window, short operation, short area) {
    if (!still_exists(window)) return -1;
    RECT r{};
    GetWindowRect(window, &r);
    for (LONG y = r.top; y <= r.bottom; ++y)
        for (LONG x = r.left; x <= r.right; ++x) {
            const LPARAM point = static_cast<LPARAM>(y) * 65536 + (x & 0xFFFF);
            if (static_cast<short>(SendMessage(window, WM_NCHITTEST, 0, point)) == area)
                return mouse_operation(operation, POINT{x, y});
        }
    return fail_with_report(1102, "Unable to click specified window area");
}

short grScreenDrag(short button, short x1, short y1, short x2, short y2) {
    return drag(button, scaled(x1, y1), scaled(x2, y2));
}

short grGenClientDrag(HWND window, short button, short x1, short y1, short x2, short y2) {
    if (!still_exists(window)) return -1;
    return drag(button, client_to_screen(window, scaled(x1, y1)),
                client_to_screen(window, scaled(x2, y2)));
}

short grGenWindowDrag(HWND window, short button, short x1, short y1, short x2, short y2) {
    if (!still_exists(window)) return -1;
    return drag(button, window_to_screen(window, scaled(x1, y1)),
                window_to_screen(window, scaled(x2, y2)));
}

#define WR_PLAIN_MOUSE(name, gen, ...)                                                        \
    short name(const char* parent, const char* class_name, const char* text, WORD id,          \
               WR_PARAMS_##gen) {                                                             \
        HWND window = look_up(parent, class_name, text, id);                                  \
        return window ? gen(window, __VA_ARGS__) : -1;                                        \
    }
#define WR_PARAMS_grGenClientMouse short operation, short x, short y
#define WR_PARAMS_grGenWindowMouse short operation, short x, short y
#define WR_PARAMS_grGenWindowAreaMouse short operation, short area
#define WR_PARAMS_grGenClientDrag short button, short x1, short y1, short x2, short y2
#define WR_PARAMS_grGenWindowDrag short button, short x1, short y1, short x2, short y2
WR_PLAIN_MOUSE(grClientMouse, grGenClientMouse, operation, x, y)
WR_PLAIN_MOUSE(grWindowMouse, grGenWindowMouse, operation, x, y)
WR_PLAIN_MOUSE(grWindowAreaMouse, grGenWindowAreaMouse, operation, area)
WR_PLAIN_MOUSE(grClientDrag, grGenClientDrag, button, x1, y1, x2, y2)
WR_PLAIN_MOUSE(grWindowDrag, grGenWindowDrag, button, x1, y1, x2, y2)

}  // extern "C"
