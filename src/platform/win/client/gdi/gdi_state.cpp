// GDI handle tables, stock objects and the fonts.
#include "platform/win/client/gdi/gdi_state.h"

#include "platform/win/client/core/state.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace w32::client::gdi {

// Maps width × height pixels of the file from offset 0, read-only unless `writable`. On a bad
// argument or a failed mmap, pixels_ stays null. Then valid() is false, the destructor unmaps
// nothing, and view() has zero size, because width and height are set only after the mapping
// succeeded.
MappedPixels::MappedPixels(int fd, int width, int height, bool writable) {
    if (fd < 0 || width <= 0 || height <= 0) return;
    // The size is computed in size_t before multiplying, so large surfaces do not overflow int
    // arithmetic.
    bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Pixel);
    void* p = ::mmap(nullptr, bytes_, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return;
    pixels_ = static_cast<Pixel*>(p);
    width_ = width;
    height_ = height;
}

MappedPixels::~MappedPixels() {
    if (pixels_) ::munmap(pixels_, bytes_);
}

Gdi& gdi() {
    static Gdi* instance = new Gdi;  // lives as long as the process: DCs may outlive main
    return *instance;
}

// Returns a shared owner, so the caller's object stays alive even if remove_object erases it from
// the table meanwhile.
std::shared_ptr<Object> Gdi::object(HGDIOBJ h) {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
    return it == objects_.end() ? nullptr : it->second;
}

// Objects and DCs take handles from one counter, so no handle is both an object and a DC. Steps of
// 4 above 0x1000 give 0x1004, 0x1008 and so on. These stay clear of the values 1 to 32 that
// is_sys_color_brush reads as system-colour brushes.
HGDIOBJ Gdi::add(Object o) {
    next_handle_ += 4;
    objects_.emplace(next_handle_, std::make_shared<Object>(std::move(o)));
    return reinterpret_cast<HGDIOBJ>(next_handle_);
}

// Returns false for an unknown handle and for one still selected into a DC. A stock object reports
// true but stays in the table.
bool Gdi::remove_object(HGDIOBJ h) {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(h));
    if (it == objects_.end()) return false;
    // Stock objects stay; an object selected into a DC stays until it is deselected, as the
    // documentation asks of callers (the DC still draws with it).
    if (it->second->stock) return true;
    for (auto& [id, dc] : dcs_)
        if (dc->pen == h || dc->brush == h || dc->font == h || dc->bitmap == h || dc->palette == h) return false;
    objects_.erase(it);
    return true;
}

Dc* Gdi::dc(HDC h) {
    auto it = dcs_.find(reinterpret_cast<uintptr_t>(h));
    return it == dcs_.end() ? nullptr : it->second.get();
}

HDC Gdi::add(std::unique_ptr<Dc> dc) {
    next_handle_ += 4;
    dcs_.emplace(next_handle_, std::move(dc));
    return reinterpret_cast<HDC>(next_handle_);
}

// The bitmap the DC held no longer records this DC in selected_in. The other objects it had
// selected stay in the table.
void Gdi::remove_dc(HDC h) {
    auto it = dcs_.find(reinterpret_cast<uintptr_t>(h));
    if (it == dcs_.end()) return;
    if (auto bm = object(it->second->bitmap)) bm->selected_in = nullptr;
    dcs_.erase(it);
}

// Creates each stock object on first request and caches its handle by index, so repeated calls
// return the same handle. An index not handled here returns nullptr and is not cached.
HGDIOBJ Gdi::stock(int index) {
    if (auto it = stock_.find(index); it != stock_.end()) return it->second;
    Object o;
    o.stock = true;
    switch (index) {
    case WHITE_BRUSH: o.data = Brush{false, RGB(255, 255, 255)}; break;
    case LTGRAY_BRUSH: o.data = Brush{false, RGB(192, 192, 192)}; break;
    case GRAY_BRUSH: o.data = Brush{false, RGB(128, 128, 128)}; break;
    case DKGRAY_BRUSH: o.data = Brush{false, RGB(64, 64, 64)}; break;
    case BLACK_BRUSH: o.data = Brush{false, RGB(0, 0, 0)}; break;
    case NULL_BRUSH: o.data = Brush{true, 0}; break;
    case WHITE_PEN: o.data = Pen{PS_SOLID, 1, RGB(255, 255, 255)}; break;
    case BLACK_PEN: o.data = Pen{PS_SOLID, 1, RGB(0, 0, 0)}; break;
    case NULL_PEN: o.data = Pen{PS_NULL, 1, 0}; break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // The three fixed fonts share one face, yet each index still gets its own handle and object,
    // because the cache is keyed by index.
    case SYSTEM_FIXED_FONT: o.data = Font{FontFace::Fixed}; break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: o.data = Font{FontFace::Dialog}; break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: o.data = Font{FontFace::System}; break;
    case DEFAULT_PALETTE: {
        Palette p;
        // The twenty colours a palette display reserves; a true-colour display has them too.
        static constexpr COLORREF reserved[] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
            RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
            RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
            RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
        // Entries keep the table's order, black first and white last, with a zero flags byte each.
        for (COLORREF c : reserved) p.entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
        o.data = std::move(p);
        break;
    }
    default: return nullptr;
    }
    HGDIOBJ h = add(std::move(o));
    stock_[index] = h;
    return h;
}

const FontSet* Gdi::fonts() {
    // Only one load is attempted. After a failure, fonts_tried_ makes later calls return nullptr
    // without retrying or printing the error again.
    if (fonts_ || fonts_tried_) return fonts_.get();
    fonts_tried_ = true;
    std::string dir = kDefaultFontDirectory;
    // The info page's directory is used when its first byte is non-zero. strnlen bounds the copy
    // by the field's size, so a name that fills the whole field without a terminator is still read
    // within it.
    if (const wire::InfoPage* info = process().info; info && info->font_directory[0])
        dir.assign(info->font_directory, strnlen(info->font_directory, sizeof info->font_directory));
    auto loaded = load_font_set(dir);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "w32: %s; text is not drawn\n", error->c_str());
        return nullptr;
    }
    fonts_ = std::make_unique<FontSet>(std::move(std::get<FontSet>(loaded)));
    return fonts_.get();
}

// A fresh DC draws with a solid one-pixel black pen, a white brush, the system font and the
// twenty-colour default palette.
void init_dc(Gdi& g, Dc& dc) {
    dc.pen = g.stock(BLACK_PEN);
    dc.brush = g.stock(WHITE_BRUSH);
    dc.font = g.stock(SYSTEM_FONT);
    dc.palette = g.stock(DEFAULT_PALETTE);
}

// Window and screen DCs draw on their mapped pixels, and a memory DC on the bitmap selected into
// it. A missing mapping, bitmap or non-bitmap object gives a default PixelView.
PixelView target_view(Gdi& g, Dc& dc) {
    if (dc.target != Target::Memory) return dc.pixels ? dc.pixels->view() : PixelView{};
    auto bm = g.object(dc.bitmap);
    if (!bm) return {};
    auto* bitmap = std::get_if<Bitmap>(&bm->data);
    return bitmap ? bitmap->view() : PixelView{};
}

// Falls back to the System face when the selected font handle is gone or is not a font. Returns
// nullptr only when the font set could not be loaded.
const BitmapFont* dc_font(Gdi& g, Dc& dc) {
    const FontSet* set = g.fonts();
    if (!set) return nullptr;
    FontFace face = FontFace::System;
    if (auto f = g.object(dc.font))
        if (auto* font = std::get_if<Font>(&f->data)) face = font->face;
    return &set->face(face);
}

// A brush value v in 1 to 32 stands for COLOR_ index v − 1; for example, handle 16 (COLOR_BTNFACE
// + 1) gives GetSysColor(15). A missing brush, a non-brush object or a hollow brush returns 0 with
// `hollow` set.
Pixel brush_pixel(Gdi& g, HBRUSH brush, bool& hollow) {
    hollow = false;
    if (is_sys_color_brush(brush))
        return pixel_from_colorref(GetSysColor(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1));
    auto o = g.object(brush);
    auto* b = o ? std::get_if<Brush>(&o->data) : nullptr;
    if (!b || b->hollow) {
        hollow = true;
        return 0;
    }
    return pixel_from_colorref(b->color);
}

}  // namespace w32::client::gdi
