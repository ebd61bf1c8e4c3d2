// The fixed metric and colour tables of a desktop.
#include "platform/win/common/metrics.h"

#include <windows.h>

namespace w32 {

namespace {

// Sizes of the frame parts, in pixels. The caption height counts its one-pixel bottom line;
// a caption box is SM_CXSIZE wide plus its one-pixel separator.
constexpr int kScrollBarWidth = 16;
// Includes the caption's one-pixel bottom line.
constexpr int kCaptionHeight = 20;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 4;
constexpr int kSizingFrame = 4;
constexpr int kMenuBarHeight = 19;
constexpr int kIconSize = 32;
constexpr int kCaptionBoxSize = 18;
constexpr int kDoubleClickSlop = 4;

// The smallest window that still shows its frame, caption and three caption boxes.
constexpr int kMinWidth = 2 * kSizingFrame + 4 * (kCaptionBoxSize + 1);
constexpr int kMinHeight = 2 * kSizingFrame + kCaptionHeight;

// Grey faces, navy captions: the classic flat desktop.
constexpr SysColorTable kSysColors = [] {
    // RGB packs red into the low byte of a COLORREF, so navy here is 0x800000 and not 0x000080.
    constexpr uint32_t black = RGB(0, 0, 0);
    constexpr uint32_t white = RGB(255, 255, 255);
    constexpr uint32_t light_grey = RGB(192, 192, 192);
    constexpr uint32_t dark_grey = RGB(128, 128, 128);
    constexpr uint32_t navy = RGB(0, 0, 128);
    // Value-initialised, so every COLOR_ index not set below stays 0.
    SysColorTable t{};
    t[COLOR_SCROLLBAR] = light_grey;
    t[COLOR_BACKGROUND] = RGB(0, 128, 128);
    t[COLOR_ACTIVECAPTION] = navy;
    t[COLOR_INACTIVECAPTION] = dark_grey;
    t[COLOR_MENU] = light_grey;
    t[COLOR_WINDOW] = white;
    t[COLOR_WINDOWFRAME] = black;
    t[COLOR_MENUTEXT] = black;
    t[COLOR_WINDOWTEXT] = black;
    t[COLOR_CAPTIONTEXT] = white;
    t[COLOR_ACTIVEBORDER] = light_grey;
    t[COLOR_INACTIVEBORDER] = light_grey;
    t[COLOR_APPWORKSPACE] = dark_grey;
    t[COLOR_HIGHLIGHT] = navy;
    t[COLOR_HIGHLIGHTTEXT] = white;
    t[COLOR_BTNFACE] = light_grey;
    t[COLOR_BTNSHADOW] = dark_grey;
    t[COLOR_GRAYTEXT] = dark_grey;
    t[COLOR_BTNTEXT] = black;
    t[COLOR_INACTIVECAPTIONTEXT] = light_grey;
    t[COLOR_BTNHIGHLIGHT] = white;
    return t;
}();

}  // namespace

// `table` is value-initialised, so every SM_ index not set below reads as 0 through system_metric.
// Only the screen size and double-click time vary between instances.
Metrics::Metrics(int screen_width, int screen_height, uint32_t double_click_time)
    : double_click_time_ms(double_click_time) {
    // Writes one entry of the table by its SM_ index.
    auto set = [this](int index, int value) { table[static_cast<std::size_t>(index)] = value; };
    set(SM_CXSCREEN, screen_width);
    set(SM_CYSCREEN, screen_height);
    set(SM_CXVSCROLL, kScrollBarWidth);
    set(SM_CYHSCROLL, kScrollBarWidth);
    set(SM_CYVSCROLL, kScrollBarWidth);  // the arrow boxes are square
    set(SM_CXHSCROLL, kScrollBarWidth);
    set(SM_CYVTHUMB, kScrollBarWidth);
    set(SM_CXHTHUMB, kScrollBarWidth);
    set(SM_CYCAPTION, kCaptionHeight);
    set(SM_CXBORDER, kBorder);
    set(SM_CYBORDER, kBorder);
    set(SM_CXDLGFRAME, kDialogFrame);
    set(SM_CYDLGFRAME, kDialogFrame);
    set(SM_CXFRAME, kSizingFrame);
    set(SM_CYFRAME, kSizingFrame);
    set(SM_CYMENU, kMenuBarHeight);
    set(SM_CXICON, kIconSize);
    set(SM_CYICON, kIconSize);
    set(SM_CXSIZE, kCaptionBoxSize);
    set(SM_CYSIZE, kCaptionBoxSize);
    set(SM_CXMIN, kMinWidth);
    set(SM_CYMIN, kMinHeight);
    set(SM_CXMINTRACK, kMinWidth);
    set(SM_CYMINTRACK, kMinHeight);
    set(SM_CXDOUBLECLK, kDoubleClickSlop);
    set(SM_CYDOUBLECLK, kDoubleClickSlop);
}

int Metrics::system_metric(int index) const {
    // Negative indices and those of kMetricCount (100) or more give 0 instead of reading outside
    // the table.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return 0;
    return table[static_cast<std::size_t>(index)];
}

// Returns a reference to the constant table, which lives for the whole program.
const SysColorTable &sys_color_table() {
    return kSysColors;
}

uint32_t sys_color(int index) {
    // An out-of-range index gives COLORREF 0, the same value as black.
    if (index < 0 || static_cast<std::size_t>(index) >= kSysColors.size()) return 0;
    return kSysColors[static_cast<std::size_t>(index)];
}

}  // namespace w32
