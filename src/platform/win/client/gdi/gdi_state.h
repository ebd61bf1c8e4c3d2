// GDI's process-local state: the objects (pens, brushes, fonts, bitmaps, palettes) and the
// device contexts, each under a handle of its own, behind one lock. Drawing calls look a DC
// up here, find what it draws on (a window's surface, a memory bitmap or the composed
// screen) and draw through the clipped pixel operations.
#pragma once

#include "platform/win/common/bitmap_font.h"
#include "platform/win/common/pixel_view.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace w32::client::gdi {

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
struct Brush {
    bool hollow = false;
    COLORREF color = 0;
};
struct Font {
    FontFace face = FontFace::System;
};
struct Bitmap {
    int width = 1;
    int height = 1;
    std::vector<Pixel> pixels;
    PixelView view() { return {pixels.data(), width, height, width}; }
};
struct Palette {
    std::vector<PALETTEENTRY> entries;
};

struct Object {
    std::variant<Pen, Brush, Font, Bitmap, Palette> data;
    bool stock = false;
    HDC selected_in = nullptr;  // a bitmap is in at most one memory DC
};

// Pixels mapped from the desktop (a window surface or the composite); unmapped when the
// last DC using them goes.
class MappedPixels {
  public:
    MappedPixels(int fd, int width, int height, bool writable);
    ~MappedPixels();
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;
    bool valid() const { return pixels_ != nullptr; }
    PixelView view() const { return {pixels_, width_, height_, width_}; }

  private:
    Pixel* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::size_t bytes_ = 0;
};

enum class Target { Window, Memory, Screen };

struct Dc {
    Target target = Target::Memory;
    HWND hwnd = nullptr;
    std::shared_ptr<MappedPixels> pixels;  // window surface or composite
    int origin_x = 0, origin_y = 0;        // where logical (0, 0) lies on the target
    HWND surface_window = nullptr;         // a window DC's top-level window, whose surface it is
    POINT surface_origin{};                // that surface's top-left corner on the screen
    std::vector<Rect> visible;             // target pixels the DC may change
    std::vector<Rect> clip;                // visible less what the application clipped away
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr, palette = nullptr;
    HGDIOBJ own_bitmap = nullptr;  // the 1 x 1 bitmap a memory DC starts with
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT position{};
};

class Gdi {
  public:
    std::recursive_mutex lock;
    std::shared_ptr<Object> object(HGDIOBJ h);
    HGDIOBJ add(Object o);
    bool remove_object(HGDIOBJ h);
    Dc* dc(HDC h);
    HDC add(std::unique_ptr<Dc> dc);
    void remove_dc(HDC h);
    HGDIOBJ stock(int index);
    // The fonts, loaded on first use from the desktop's font directory; nullptr when they
    // cannot be read (the desktop checked them at start, so only a broken install).
    const FontSet* fonts();

  private:
    uintptr_t next_handle_ = 0x1000;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects_;
    std::unordered_map<uintptr_t, std::unique_ptr<Dc>> dcs_;
    std::unordered_map<int, HGDIOBJ> stock_;
    std::unique_ptr<FontSet> fonts_;
    bool fonts_tried_ = false;
};

Gdi& gdi();

// Runs `use(g, dc)` under the GDI lock for DC `h`; `fail` when there is no such DC.
template <class Result, class Use>
Result with_dc(HDC h, Result fail, Use use) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(h);
    return d ? use(g, *d) : fail;
}

// What a DC draws on, in target pixels; invalid when it has nothing (a deleted bitmap).
PixelView target_view(Gdi& g, Dc& dc);
// The DC's clip rectangles in its target's pixels.
inline const std::vector<Rect>& clip_of(const Dc& dc) { return dc.clip; }
// A logical rectangle on the target.
inline Rect to_target(const Dc& dc, const Rect& r) { return offset(r, dc.origin_x, dc.origin_y); }
const BitmapFont* dc_font(Gdi& g, Dc& dc);
Pixel brush_pixel(Gdi& g, HBRUSH brush, bool& hollow);
// A brush handle, or a COLOR_ index + 1 as window classes and FillRect accept.
inline bool is_sys_color_brush(HBRUSH b) {
    auto v = reinterpret_cast<uintptr_t>(b);
    return v >= 1 && v <= 32;
}

// Window DCs: the client area or the whole window of `hwnd`, clipped to its ancestors'
// client areas (and its children when it has WS_CLIPCHILDREN); nullptr when the window
// has no surface.
HDC open_window_dc(HWND hwnd, bool whole_window);
HDC open_screen_dc();
// Unmaps the surface of a top-level window that is gone (DCs still using it keep it).
void forget_surface(HWND hwnd);
// Where the caret shows on a window DC's surface, in surface pixels, if it shows there. The
// desktop draws the caret over the composed screen only, so reads of a window's surface
// into a bitmap add it themselves, as a capture of the screen would show it.
std::optional<Rect> caret_on_surface(const Dc& dc);
// Composes `area` (screen pixels) and returns the composite; nullptr when unavailable.
std::shared_ptr<MappedPixels> composed_screen(const Rect& area);
// Default selections of a fresh DC.
void init_dc(Gdi& g, Dc& dc);

}  // namespace w32::client::gdi
