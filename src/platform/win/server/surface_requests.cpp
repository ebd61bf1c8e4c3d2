// Requests on pixels: a top-level window's surface for the process that paints it (or any
// process that draws on it), and composition of the screen for captures.
#include "platform/win/server/composer.h"
#include "platform/win/server/request.h"
#include "platform/win/server/screen.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

struct SurfaceRequests : Request {
    Screen& screen() {
        // The screen is made lazily on the first surface or compose request, at the configured
        // screen size.
        if (!d.screen_) d.screen_ = std::make_unique<Screen>(d.options_.screen_width, d.options_.screen_height);
        return *d.screen_;
    }

    void surface_attach() {
        Hwnd h = r.u32();
        uint32_t known = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        // Only direct children of the desktop (top-level windows) get surfaces; child windows are
        // refused.
        if (w->parent != d.desktop_window_) return status(Status::Refused);
        Screen& s = screen();
        // Surfaces of windows that no longer exist are dropped before a new one may be allocated.
        s.forget_unless([this](uint32_t x) { return d.window(x) != nullptr; });
        Surface* surface = s.surface_for(h, w->rect.width(), w->rect.height());
        if (!surface) return status(Status::Quota);
        Writer out = ok_reply(seq);
        // The reported size is the surface's own, which is smaller than the window's rect when the
        // rect exceeds kMaxSurfaceSide. The window's screen position follows it.
        out.u32(surface->generation).i32(surface->pixels->width()).i32(surface->pixels->height());
        out.i32(w->rect.left).i32(w->rect.top);
        std::vector<wire::UniqueFd> fds;
        // A descriptor goes out only when the caller's known generation differs. Generations start
        // at 1, so a caller passing 0 always gets one.
        if (known != surface->generation) {
            wire::UniqueFd fd = surface->pixels->share();
            if (!fd) return status(Status::Quota);
            fds.push_back(std::move(fd));
        }
        send(out, std::move(fds));
    }

    // The caret's screen rectangle, clipped to its window's client area, when it shows.
    std::optional<Rect> caret_rect() {
        auto& caret = d.caret_;
        // shown is a count, and the caret shows only while it is positive.
        if (!caret.window || caret.shown <= 0 || !d.is_visible(caret.window)) return std::nullopt;
        Window* w = d.window(caret.window);
        if (!w) return std::nullopt;
        Box client = d.client_box(*w);
        // A zero size means the border's, as CreateCaret documents.
        int width = caret.width > 0 ? std::min(caret.width, kMaxSurfaceSide) : d.metrics_.system_metric(SM_CXBORDER);
        int height = caret.height > 0 ? std::min(caret.height, kMaxSurfaceSide) : d.metrics_.system_metric(SM_CYBORDER);
        // The sums are done in long because caret.x and caret.y are whatever the application set.
        long left = static_cast<long>(client.left) + caret.x, top = static_cast<long>(client.top) + caret.y;
        // Window positions are bounded, a caret position is what its application said.
        constexpr long kFar = 1L << 24;
        // For example, a client left of 100 with caret.x of 1 << 30 lies beyond kFar and yields no
        // caret, which keeps the int casts below in range.
        if (left < -kFar || left > kFar || top < -kFar || top > kFar) return std::nullopt;
        Rect r = intersect(Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left) + width,
                                static_cast<int>(top) + height},
                           client);
        if (r.empty()) return std::nullopt;
        return r;
    }

    void screen_compose() {
        int32_t x = r.i32(), y = r.i32(), width = r.i32(), height = r.i32();
        uint32_t want_fd = r.u32();
        if (!r.done()) return bad();
        Screen& s = screen();
        if (!s.composite().valid()) return status(Status::Quota);
        // A negative width or height counts as 0, and the far edge is clamped to the int32 range;
        // for example, x = INT32_MAX - 5 with width 100 gives right = INT32_MAX.
        long right = std::clamp<long>(static_cast<long>(x) + std::max(width, 0), INT32_MIN, INT32_MAX);
        long bottom = std::clamp<long>(static_cast<long>(y) + std::max(height, 0), INT32_MIN, INT32_MAX);
        Rect area{x, y, static_cast<int>(right), static_cast<int>(bottom)};
        std::optional<Rect> caret = caret_rect();
        Hwnd caret_top = caret ? d.top_level_of(d.caret_.window) : 0;
        std::vector<Layer> layers;
        const auto& tops = d.top_levels();
        // Layers are pushed in the reverse of top_levels() order.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* w = d.window(*it);
            // Hidden and minimized top-level windows add no layer.
            if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
            const Surface* surface = s.find(*it);
            Layer layer;
            layer.window = w->rect;
            // A window without a surface still gets a layer with its rect and no pixels.
            if (surface) {
                layer.pixels = surface->pixels->view();
                // The layer covers the smaller of window and surface. For example, a window 5000
                // wide over a 4096-wide surface yields a layer 4096 wide.
                layer.window.right = layer.window.left + std::min(w->rect.width(), layer.pixels.width);
                layer.window.bottom = layer.window.top + std::min(w->rect.height(), layer.pixels.height);
            }
            // The caret overlay goes only on the layer of the top-level window that contains the
            // caret's window.
            if (*it == caret_top) layer.caret = caret;
            layers.push_back(layer);
        }
        compose(s.composite().view(), area, pixel_from_colorref(sys_color(COLOR_BACKGROUND)), layers);
        Writer out = ok_reply(seq);
        // The reply gives the whole composite's size, not the size of the requested area.
        out.i32(s.composite().width()).i32(s.composite().height());
        std::vector<wire::UniqueFd> fds;
        // The composite's descriptor is sent only on request, so callers that already map it get
        // none.
        if (want_fd) {
            wire::UniqueFd fd = s.composite().share();
            if (!fd) return status(Status::Quota);
            fds.push_back(std::move(fd));
        }
        send(out, std::move(fds));
    }

    // Where the caret shows, for reads of a window's own surface, which the overlay is not in.
    void caret_rect_request() {
        if (!r.done()) return bad();
        std::optional<Rect> caret = caret_rect();
        Rect at = caret.value_or(Rect{});
        Writer out = ok_reply(seq);
        // When no caret shows, the reply carries top-level 0 and an empty rectangle.
        out.u32(caret ? d.top_level_of(d.caret_.window) : 0).i32(at.left).i32(at.top).i32(at.right).i32(at.bottom);
        send(out);
    }
};

void add_surface_requests(RequestTable& table) {
    table.add(Op::SurfaceAttach, [](Request& q) { SurfaceRequests{q}.surface_attach(); });
    table.add(Op::ScreenCompose, [](Request& q) { SurfaceRequests{q}.screen_compose(); });
    table.add(Op::CaretRect, [](Request& q) { SurfaceRequests{q}.caret_rect_request(); });
}

}  // namespace w32::server
