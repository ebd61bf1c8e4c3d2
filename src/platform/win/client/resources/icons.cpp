// Icons: 32x32 pictures with transparency, from a module's text art or the desktop's own
// (IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK), drawn with
// DrawIcon. An icon handle is process-local; a loaded icon lives as long as the process.
#include "platform/win/client/resources/resource_registry.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Builds 32x32 icons as arrays of COLORREF in which kClear marks a transparent pixel, either from
// a module's rows of palette letters or by drawing the five desktop icons from discs, lines and
// scaled glyphs. LoadIcon caches each icon by module and ID or resource, so repeated loads return
// the same handle, and records its address in a live set. DrawIcon and DestroyIcon accept only
// handles in that set. Nothing here erases an icon, so a handle found live stays valid after the
// lock is released.
constexpr int kSide = 32;
constexpr COLORREF kClear = 0xFF000000;  // no colour has these bits

struct Icon {
    std::array<COLORREF, kSide * kSide> pixels;
    Icon() { pixels.fill(kClear); }
    void set(int x, int y, COLORREF c) {
        // Writes outside the square are dropped, so the drawing helpers may run past the edges.
        if (x >= 0 && y >= 0 && x < kSide && y < kSide) pixels[static_cast<std::size_t>(y * kSide + x)] = c;
    }
};

COLORREF art_colour(char ch) {
    switch (ch) {
    case 'K': return RGB(0, 0, 0);
    case 'W': return RGB(255, 255, 255);
    case 'S': return RGB(192, 192, 192);
    case 'D': return RGB(128, 128, 128);
    case 'R': return RGB(255, 0, 0);
    case 'M': return RGB(128, 0, 0);
    case 'Y': return RGB(255, 255, 0);
    case 'O': return RGB(128, 128, 0);
    case 'G': return RGB(0, 255, 0);
    case 'E': return RGB(0, 128, 0);
    case 'B': return RGB(0, 0, 255);
    case 'N': return RGB(0, 0, 128);
    case 'C': return RGB(0, 255, 255);
    case 'T': return RGB(0, 128, 128);
    case 'P': return RGB(128, 0, 128);
    case 'F': return RGB(255, 0, 255);
    default: return kClear;
    }
}

std::unique_ptr<Icon> from_art(const W32_ICON& art) {
    auto icon = std::make_unique<Icon>();
    for (int y = 0; y < kSide; ++y) {
        const char* row = art.rows[y];
        // A null row, or one shorter than 32 characters, leaves the rest of that row transparent.
        for (int x = 0; row && x < kSide && row[x]; ++x) icon->set(x, y, art_colour(row[x]));
    }
    return icon;
}

// Small glyphs for the desktop's icons, 5 by 7, drawn three times their size.
constexpr const char* kQuestion[7] = {".XXX.", "X...X", "....X", "...X.", "..X..", ".....", "..X.."};
constexpr const char* kExclaim[7] = {"..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."};
constexpr const char* kInfo[7] = {"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."};

// Each inked cell of the 5 by 7 pattern becomes a 3 by 3 block, so the glyph covers 15 by 21
// pixels; at left 9, top 5 it spans x 9 to 23 and y 5 to 25.
void glyph(Icon& icon, const char* const (&rows)[7], int left, int top, COLORREF c) {
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (rows[y][x] == 'X')
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) icon.set(left + 3 * x + dx, top + 3 * y + dy, c);
}

void disc(Icon& icon, COLORREF fill) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Distances are measured from 15.5, the middle of the square; pixels within 14.5 are
            // painted, the ring beyond 13.2 in black as the outline.
            double d = std::hypot(x - 15.5, y - 15.5);
            if (d <= 14.5) icon.set(x, y, d > 13.2 ? RGB(0, 0, 0) : fill);
        }
}

std::unique_ptr<Icon> desktop_icon(uintptr_t id) {
    auto icon = std::make_unique<Icon>();
    switch (id) {
    case 32513:  // IDI_HAND
        disc(*icon, RGB(255, 0, 0));
        // Two white diagonals three pixels thick cross at (15, 15), each running from row 8 to row
        // 22.
        for (int i = -7; i <= 7; ++i)
            for (int w = -1; w <= 1; ++w) {
                icon->set(15 + i + w, 15 + i, RGB(255, 255, 255));
                icon->set(15 + i + w, 15 - i, RGB(255, 255, 255));
            }
        return icon;
    case 32514:  // IDI_QUESTION
        disc(*icon, RGB(255, 255, 255));
        glyph(*icon, kQuestion, 9, 5, RGB(0, 0, 255));
        return icon;
    case 32515:  // IDI_EXCLAMATION
        for (int y = 2; y < 30; ++y) {
            // The triangle widens by one pixel on each side every two rows: at y 2 half is 1 and
            // columns 15 and 16 are painted, at y 29 half is 14 and columns 2 to 29 form the black
            // base.
            int half = (y - 2) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x)
                icon->set(x, y, (x == 16 - half || x == 15 + half || y == 29) ? RGB(0, 0, 0) : RGB(255, 255, 0));
        }
        glyph(*icon, kExclaim, 9, 7, RGB(0, 0, 0));
        return icon;
    case 32516:  // IDI_ASTERISK
        disc(*icon, RGB(255, 255, 255));
        glyph(*icon, kInfo, 9, 5, RGB(0, 0, 255));
        return icon;
    case 32512:  // IDI_APPLICATION
        for (int y = 3; y < 29; ++y)
            for (int x = 2; x < 30; ++x) {
                bool edge = x == 2 || x == 29 || y == 3 || y == 28;
                // A window shape: black border, navy rows 4 to 8 inside it, white below.
                icon->set(x, y, edge ? RGB(0, 0, 0) : y < 9 ? RGB(0, 0, 128) : RGB(255, 255, 255));
            }
        return icon;
    default: return nullptr;
    }
}

struct Icons {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, uintptr_t>, std::unique_ptr<Icon>> by_id;  // IDs
    std::map<std::pair<HINSTANCE, const W32_RESOURCE*>, std::unique_ptr<Icon>> by_resource;
    // The address of every icon handed out; handles are checked against this set.
    std::map<const Icon*, bool> live;
};

Icons& icons() {
    static Icons i;
    return i;
}

const Icon* live_icon(HICON handle) {
    Icons& all = icons();
    std::lock_guard g(all.lock);
    auto it = all.live.find(reinterpret_cast<const Icon*>(handle));
    return it == all.live.end() ? nullptr : it->first;
}

}  // namespace

extern "C" {

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    Icons& all = icons();
    if (!instance) {
        // Without a module only the desktop's integer IDs are known, and a named icon yields null.
        if (!IS_INTRESOURCE(name)) return nullptr;
        auto id = reinterpret_cast<uintptr_t>(name);
        std::lock_guard g(all.lock);
        // The slot is created on first look-up and filled on demand; an unknown ID leaves it
        // empty, so a later call tries again.
        auto& slot = all.by_id[{nullptr, id}];
        if (!slot) slot = desktop_icon(id);
        if (!slot) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        all.live[slot.get()] = true;
        return reinterpret_cast<HICON>(slot.get());
    }
    const W32_RESOURCE* res = w32::client::find_resource(instance, RT_ICON, name);
    if (!res) return nullptr;
    std::lock_guard g(all.lock);
    // Keyed by the instance as passed and the found resource, so each resource is converted from
    // its art once.
    auto& slot = all.by_resource[{instance, res}];
    if (!slot) slot = from_art(*static_cast<const W32_ICON*>(res->data));
    all.live[slot.get()] = true;
    return reinterpret_cast<HICON>(slot.get());
}

BOOL DrawIcon(HDC dc, int x, int y, HICON handle) {
    const Icon* icon = live_icon(handle);
    if (!icon || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col) {
            COLORREF c = icon->pixels[static_cast<std::size_t>(row * kSide + col)];
            // Transparent pixels are skipped, leaving what the DC already shows.
            if (c != kClear) SetPixel(dc, x + col, y + row, c);
        }
    return TRUE;
}

// Loaded icons are shared; destroying one leaves it usable, as for Win32's shared icons.
BOOL DestroyIcon(HICON handle) { return live_icon(handle) ? TRUE : FALSE; }

}  // extern "C"
