// Font measurements from the process's font set.
#include "platform/win/client/gdi/text_measure.h"

#include "platform/win/client/gdi/gdi_state.h"

namespace w32::client {

namespace {

// Without a font set the result is nullptr. A handle that is not a known object, or not a Font,
// falls back to the system face.
const BitmapFont* font_of(gdi::Gdi& g, HFONT font) {
    const FontSet* set = g.fonts();
    if (!set) return nullptr;
    FontFace face = FontFace::System;
    if (auto o = g.object(font))
        if (auto* f = std::get_if<gdi::Font>(&o->data)) face = f->face;
    return &set->face(face);
}

}  // namespace

// Takes the GDI lock for the look-up. The result is 0 when there is no font set.
int measure_text(HFONT font, std::string_view text) {
    gdi::Gdi& g = gdi::gdi();
    std::lock_guard guard(g.lock);
    const BitmapFont* f = font_of(g, font);
    return f ? f->text_width(text) : 0;
}

// Takes the lock like measure_text and gives 0 when there is no font set.
int font_height(HFONT font) {
    gdi::Gdi& g = gdi::gdi();
    std::lock_guard guard(g.lock);
    const BitmapFont* f = font_of(g, font);
    return f ? f->height() : 0;
}

}  // namespace w32::client
