// Device contexts on windows and on the screen: the surface of the window's top-level
// window, mapped once per process and remapped when the desktop replaces it, and the
// composite for reads of the screen.
#include "platform/win/client/core/link.h"
#include "platform/win/client/gdi/gdi_state.h"
#include "platform/win/common/clip_rects.h"

namespace w32::client::gdi {

namespace {

// One top-level window's mapped surface, with the generation it was mapped at. attach compares the
// generation with the desktop's to decide whether the mapping is still current.
struct MappedSurface {
    uint32_t generation = 0;
    std::shared_ptr<MappedPixels> pixels;
};

// Mappings are keyed by window id. `composite` is the single screen-capture mapping, created by
// the first composed_screen call and reused afterwards.
struct SurfaceCache {
    std::unordered_map<uint32_t, MappedSurface> surfaces;
    std::shared_ptr<MappedPixels> composite;
};

// Allocated once and never freed, so it stays usable while other static objects are destroyed.
SurfaceCache& cache() {
    static SurfaceCache* c = new SurfaceCache;
    return *c;
}

struct Attached {
    std::shared_ptr<MappedPixels> pixels;
    POINT top_left{};
};

// The surface of top-level window `top`, mapped; caller holds the GDI lock.
std::optional<Attached> attach(HWND top) {
    // operator[] creates an empty entry for a window seen for the first time. The request carries
    // the cached generation, or 0 when nothing is mapped. A refused request erases the entry.
    MappedSurface& known = cache().surfaces[from_hwnd(top)];
    wire::Writer w(wire::Op::SurfaceAttach);
    w.u32(from_hwnd(top)).u32(known.pixels ? known.generation : 0);
    Answer a = request(w);
    if (!a.ok()) {
        cache().surfaces.erase(from_hwnd(top));
        return std::nullopt;
    }
    auto r = a.reader();
    uint32_t generation = r.u32();
    int32_t width = r.i32(), height = r.i32();
    POINT top_left{r.i32(), r.i32()};
    // A short reply leaves the cached entry untouched.
    if (!r.ok()) return std::nullopt;
    // A descriptor in the reply means a new surface: it replaces the mapping and its generation.
    if (!a.fds.empty()) {
        auto mapped = std::make_shared<MappedPixels>(a.fds[0].get(), width, height, true);
        if (!mapped->valid()) return std::nullopt;
        known.pixels = std::move(mapped);
        known.generation = generation;
    }
    // Without a new descriptor, the cached mapping is used only when its generation matches. With
    // cached generation 3, a reply of 3 reuses the mapping, while a reply of 4 gives nullopt.
    if (!known.pixels || known.generation != generation) return std::nullopt;
    return Attached{known.pixels, top_left};
}

Rect to_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// nullptr when the desktop refuses.
HWND top_level_of(HWND hwnd) {
    wire::Writer w(wire::Op::GetRelated);
    w.u32(from_hwnd(hwnd)).u32(static_cast<uint32_t>(wire::Relation::TopLevel));
    Answer a = request(w);
    return a.ok() ? to_hwnd(a.reader().u32()) : nullptr;
}

// The reply is a count followed by that many ids. Reading stops early when the reply runs short.
std::vector<HWND> children_of(HWND hwnd) {
    wire::Writer w(wire::Op::ListWindows);
    w.u32(from_hwnd(hwnd)).u32(static_cast<uint32_t>(wire::ListDepth::Children));
    Answer a = request(w);
    std::vector<HWND> out;
    if (!a.ok()) return out;
    auto r = a.reader();
    uint32_t n = r.u32();
    for (uint32_t i = 0; i < n && r.ok(); ++i) out.push_back(to_hwnd(r.u32()));
    return out;
}

}  // namespace

// A child window draws into its top-level window's surface. The visible area starts as the client
// or whole-window rectangle and is narrowed to the ancestors' client areas. For a client DC with
// WS_CLIPCHILDREN, the visible children are then cut out of it. Everything is then shifted into
// surface pixels. Window facts and the top-level window are fetched before the GDI lock is taken.
HDC open_window_dc(HWND hwnd, bool whole_window) {
    auto facts = window_facts(hwnd);
    if (!facts) return nullptr;
    HWND top = (facts->style & WS_CHILD) ? top_level_of(hwnd) : hwnd;
    if (!top) return nullptr;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    auto attached = attach(top);
    if (!attached) return nullptr;
    Rect area = to_rect(whole_window ? facts->rect : facts->client);
    ClipRects visible{area};
    // A child shows only inside its ancestors' client areas.
    uint32_t style = facts->style;
    HWND parent = to_hwnd(facts->parent);
    // The walk checks the current window's style after intersecting its parent's client area. So
    // the first ancestor that is not a child, the top-level window, still clips. The 256 cap
    // bounds the walk on a very deep or looping chain.
    for (int depth = 0; (style & WS_CHILD) && parent && depth < 256; ++depth) {
        auto pf = window_facts(parent);
        if (!pf) break;
        visible = intersect_all(visible, to_rect(pf->client));
        style = pf->style;
        parent = to_hwnd(pf->parent);
    }
    if (!whole_window && (facts->style & WS_CLIPCHILDREN))
        for (HWND child : children_of(hwnd))
            if (auto cf = window_facts(child); cf && cf->visible) visible = subtract(visible, to_rect(cf->rect));
    auto dc = std::make_unique<Dc>();
    dc->target = Target::Window;
    dc->hwnd = hwnd;
    dc->pixels = attached->pixels;
    dc->surface_window = top;
    dc->surface_origin = attached->top_left;
    // Rectangles arrive in the desktop's coordinates and are shifted by the surface's top-left.
    // For a surface at (100, 50) and a client area at (120, 80), the origin is (20, 30).
    int dx = -attached->top_left.x, dy = -attached->top_left.y;
    dc->origin_x = area.left + dx;
    dc->origin_y = area.top + dy;
    for (Rect& r : visible) r = offset(r, dx, dy);
    // The clip starts as the visible area, cut to the surface's bounds.
    dc->visible = intersect_all(visible, dc->pixels->view().bounds());
    dc->clip = dc->visible;
    init_dc(g, *dc);
    return g.add(std::move(dc));
}

// The next attach for this window sends generation 0 and gets a fresh mapping. DCs already open
// keep their own shared_ptr to the old one.
void forget_surface(HWND hwnd) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    cache().surfaces.erase(from_hwnd(hwnd));
}

// Answers only for a window DC whose top-level window holds the caret. A non-empty caret rectangle
// is shifted into this surface's pixels.
std::optional<Rect> caret_on_surface(const Dc& dc) {
    if (dc.target != Target::Window || !dc.surface_window) return std::nullopt;
    wire::Writer w(wire::Op::CaretRect);
    Answer a = request(w);
    if (!a.ok()) return std::nullopt;
    auto r = a.reader();
    HWND top = to_hwnd(r.u32());
    Rect at{r.i32(), r.i32(), r.i32(), r.i32()};
    if (!r.ok() || top != dc.surface_window || at.empty()) return std::nullopt;
    return offset(at, -dc.surface_origin.x, -dc.surface_origin.y);
}

// The flag asks for a descriptor only while nothing is mapped yet. The width and height in the
// reply are used only for that first mapping, and later calls return the same mapping.
std::shared_ptr<MappedPixels> composed_screen(const Rect& area) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    auto& composite = cache().composite;
    wire::Writer w(wire::Op::ScreenCompose);
    w.i32(area.left).i32(area.top).i32(area.width()).i32(area.height()).u32(composite ? 0 : 1);
    Answer a = request(w);
    if (!a.ok()) return nullptr;
    auto r = a.reader();
    int32_t width = r.i32(), height = r.i32();
    if (!composite) {
        if (a.fds.empty()) return nullptr;
        auto mapped = std::make_shared<MappedPixels>(a.fds[0].get(), width, height, false);
        if (!mapped->valid()) return nullptr;
        composite = std::move(mapped);
    }
    return composite;
}

// An empty area is enough to obtain the composite mapping that the screen DC reads from.
HDC open_screen_dc() {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    auto dc = std::make_unique<Dc>();
    dc->target = Target::Screen;
    // The screen is read through captures; what is drawn on it directly is not kept (the
    // desktop shows only window surfaces), so the screen DC changes nothing.
    auto pixels = composed_screen(Rect{0, 0, 0, 0});
    if (!pixels) return nullptr;
    dc->pixels = std::move(pixels);
    init_dc(g, *dc);
    return g.add(std::move(dc));
}

}  // namespace w32::client::gdi
