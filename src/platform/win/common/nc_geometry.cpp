// Non-client layout and hit testing: the frame is peeled off the window rectangle part by
// part (border, caption, menu bar, scroll bars), and what remains is the client area.
#include "platform/win/common/nc_geometry.h"

#include <windows.h>

#include <algorithm>

namespace w32 {

namespace {

bool has(uint32_t bits, uint32_t flag) {
    return (bits & flag) == flag;
}

bool has_caption(const FrameStyle &frame) {
    return has(frame.style, WS_CAPTION);
}

// A dialog frame is drawn for WS_DLGFRAME alone (with WS_BORDER it means a caption with a
// thin border) and for the modal-dialog extended style, caption or not.
int border_width(const FrameStyle &frame, const Metrics &metrics) {
    if (has(frame.style, WS_THICKFRAME)) return metrics.system_metric(SM_CXFRAME);
    if (has(frame.exstyle, WS_EX_DLGMODALFRAME)) return metrics.system_metric(SM_CXDLGFRAME);
    const uint32_t caption_bits = frame.style & WS_CAPTION;
    if (caption_bits == WS_DLGFRAME) return metrics.system_metric(SM_CXDLGFRAME);
    if (has(frame.style, WS_BORDER)) return metrics.system_metric(SM_CXBORDER);
    return 0;
}

// The window less its border; a window narrower than its border collapses to an empty
// rectangle in the middle instead of turning inside out.
Rect inside_border(const Rect &window, int border) {
    Rect inner{window.left + border, window.top + border, window.right - border,
               window.bottom - border};
    if (inner.right < inner.left) inner.left = inner.right = window.left + window.width() / 2;
    if (inner.bottom < inner.top) inner.top = inner.bottom = window.top + window.height() / 2;
    return inner;
}

// Cuts a band of at most `size` pixels off one side of `rest`.
Rect take_top(Rect &rest, int size) {
    const int taken = std::clamp(size, 0, rest.height());
    Rect band{rest.left, rest.top, rest.right, rest.top + taken};
    rest.top += taken;
    return band;
}

Rect take_bottom(Rect &rest, int size) {
    const int taken = std::clamp(size, 0, rest.height());
    Rect band{rest.left, rest.bottom - taken, rest.right, rest.bottom};
    rest.bottom -= taken;
    return band;
}

Rect take_right(Rect &rest, int size) {
    const int taken = std::clamp(size, 0, rest.width());
    Rect band{rest.right - taken, rest.top, rest.right, rest.bottom};
    rest.right -= taken;
    return band;
}

Rect intersect(const Rect &a, const Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Absent parts are all zero, so that callers can test them with empty() or compare them.
Rect part(const Rect &r) {
    return r.empty() ? Rect{} : r;
}

bool is_iconic(const FrameStyle &frame) {
    return has(frame.style, WS_MINIMIZE);
}

int thick_frame_code(const Rect &window, const Rect &inner, int x, int y, int corner) {
    const bool near_left = x < window.left + corner;
    const bool near_right = x >= window.right - corner;
    const bool near_top = y < window.top + corner;
    const bool near_bottom = y >= window.bottom - corner;
    if (x < inner.left || x >= inner.right) {
        const bool left = x < inner.left;
        if (near_top) return left ? HTTOPLEFT : HTTOPRIGHT;
        if (near_bottom) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        return left ? HTLEFT : HTRIGHT;
    }
    const bool top = y < inner.top;
    if (near_left) return top ? HTTOPLEFT : HTBOTTOMLEFT;
    if (near_right) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    return top ? HTTOP : HTBOTTOM;
}

}  // namespace

NcLayout nc_layout(const FrameStyle &frame, const Rect &window, const Metrics &metrics) {
    NcLayout layout;
    layout.window = window;
    // An iconic window is all icon: its owner paints the whole tile as client area.
    if (is_iconic(frame)) {
        layout.client = window;
        return layout;
    }
    layout.border = border_width(frame, metrics);
    Rect rest = inside_border(window, layout.border);

    if (has_caption(frame)) {
        const Rect caption = take_top(rest, metrics.system_metric(SM_CYCAPTION));
        layout.caption = part(caption);
        // The boxes are square: as tall as the caption above its bottom line, as wide as
        // their picture plus a separator line.
        const int box_width = metrics.system_metric(SM_CXSIZE) + 1;
        const int box_height = metrics.system_metric(SM_CYCAPTION) - 1;
        const int box_bottom = caption.top + box_height;
        if (has(frame.style, WS_SYSMENU)) {
            layout.system_menu_box = part(intersect(
                caption, {caption.left, caption.top, caption.left + box_width, box_bottom}));
        }
        int boxes_right = caption.right;
        if (has(frame.style, WS_MAXIMIZEBOX)) {
            layout.maximize_box = part(intersect(
                caption, {boxes_right - box_width, caption.top, boxes_right, box_bottom}));
            boxes_right -= box_width;
        }
        if (has(frame.style, WS_MINIMIZEBOX)) {
            layout.minimize_box = part(intersect(
                caption, {boxes_right - box_width, caption.top, boxes_right, box_bottom}));
        }
    }
    if (frame.has_menu && !has(frame.style, WS_CHILD)) {
        layout.menu_bar = part(take_top(rest, metrics.system_metric(SM_CYMENU)));
    }

    const bool vertical = has(frame.style, WS_VSCROLL);
    const bool horizontal = has(frame.style, WS_HSCROLL);
    Rect horizontal_bar;
    Rect vertical_bar;
    if (horizontal) horizontal_bar = take_bottom(rest, metrics.system_metric(SM_CYHSCROLL));
    if (vertical) vertical_bar = take_right(rest, metrics.system_metric(SM_CXVSCROLL));
    if (horizontal && vertical) {
        layout.size_box = part(take_right(horizontal_bar, vertical_bar.width()));
    }
    layout.horizontal_scroll = part(horizontal_bar);
    layout.vertical_scroll = part(vertical_bar);
    layout.client = rest;
    return layout;
}

int nc_hit_test(const FrameStyle &frame, const Rect &window, int x, int y, const Metrics &metrics) {
    if (!window.contains(x, y)) return HTNOWHERE;
    if (is_iconic(frame)) return HTCAPTION;  // an icon is dragged by any point
    const NcLayout layout = nc_layout(frame, window, metrics);
    if (layout.client.contains(x, y)) return HTCLIENT;

    const Rect inner = inside_border(window, layout.border);
    if (!inner.contains(x, y)) {
        if (!has(frame.style, WS_THICKFRAME)) return HTBORDER;
        return thick_frame_code(window, inner, x, y, metrics.system_metric(SM_CYCAPTION));
    }
    struct Area {
        const Rect &rect;
        int code;
    };
    const Area areas[] = {
        {layout.system_menu_box, HTSYSMENU},
        {layout.minimize_box, HTREDUCE},
        {layout.maximize_box, HTZOOM},
        {layout.caption, HTCAPTION},
        {layout.menu_bar, HTMENU},
        {layout.vertical_scroll, HTVSCROLL},
        {layout.horizontal_scroll, HTHSCROLL},
        {layout.size_box, HTGROWBOX},
    };
    for (const Area &area : areas) {
        if (area.rect.contains(x, y)) return area.code;
    }
    return HTNOWHERE;  // not reached: the parts and the client tile the inside
}

}  // namespace w32
