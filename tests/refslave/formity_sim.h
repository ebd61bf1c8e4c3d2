// A key-driven simulator of a small text-UI application for the reference slave: framed
// portals (menus, scrolling lists, forms with typed and cycled fields, information boxes)
// stacked one on another, drawn with the frame characters and attributes of a machine type.
//
//   FormitySim sim(FormitySim::Machine::kIbm, DemoPortals(), "main");
//   sim.Attach(slave);  // draws the screen, and again for every key and screen request
//
// Keys (decoded codes): 276 next item or field, 274 previous, 273 next page, 970 first item,
// 270 first field, 260 marks the item, 277/275 scroll a long item or move in a typed field,
// 269 and 272 to its start and end, Enter (10 or 13) opens the item's portal or cycles a
// choice field, Escape (27) closes the top portal (or opens its confirmation), printable
// characters find an item by its first letters (type-ahead) or edit a typed field,
// backspace (8) erases. An edit screen marks a block with 260 and deletes it with 271.
// Alt+F10 (615) opens the portal named "exit", when there is one. F6 (261) opens a list's
// pattern form; Enter there marks every item of the list that matches its value ("*", "?").
//
// Menus and lists draw each item row as border, blank, a marker column (a vertical line, or
// the left arrow while the item is scrolled) and the item; an item cut by the right border
// shows the right arrow there. The highlight bar covers the item (the marked attribute when
// the item is marked); other marked items show in the label attribute.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "refslave/key_decoder.h"
#include "refslave/ref_screen.h"

namespace tqtest::refslave {

class RefSlave;

struct FieldLayout {
    std::string label;
    std::vector<std::string> choices;  // empty: a typed field
};

struct PortalLayout {
    enum class Kind { kMenu, kList, kForm, kInfo, kEdit };
    std::string name;  // how items and tests refer to it
    std::string title;
    Kind kind = Kind::kMenu;
    int x = 0, y = 0, width = 0, height = 0;  // frame included
    bool double_frame = true;
    std::vector<std::string> items{};  // menu and list items, info lines
    std::vector<std::string> opens{};  // per item: the portal Enter opens ("" none)
    std::vector<FieldLayout> fields{};
    std::string heading{};             // column headings above a list's items
    bool wraps = false;                // Down and Page Down go round from the end
    std::string confirm{};             // the portal Escape opens instead of closing
    bool answers = false;              // a confirmation: Enter closes it and the one below
    bool leaves = false;               // a confirmation whose first item closes every portal
    std::vector<std::string> details{};  // per list item: shown highlighted below the items
    std::string pattern{};             // the form F6 (261) opens to mark items by a pattern
    bool marks_pattern = false;        // Enter in this form marks the items below that match
    std::uint32_t frame_attribute = 0;  // 0: the normal attribute
};

class FormitySim {
  public:
    enum class Machine { kIbm, kPs55, kPc98 };
    FormitySim(Machine machine, std::vector<PortalLayout> portals, const std::string &first,
               bool monochrome = false);

    // Shows the first screen on the slave and redraws it for every key and screen request.
    void Attach(RefSlave &slave);
    void Keys(const KeyInput &input);
    void Open(const std::string &name);
    void Draw(RefScreen &screen) const;

    std::vector<std::string> OpenTitles() const;      // bottom to top
    std::vector<std::string> FieldValues() const;     // of the top portal
    std::set<std::size_t> Marked() const;            // of the top portal
    std::vector<std::string> Answers() const;         // confirmation items chosen
    std::vector<std::string> EditLines() const;       // of the top portal

    // The attributes this machine draws with, for tests that paint screens of their own.
    struct Style {
        std::uint8_t h1, v1, tl1, tr1, bl1, br1, sep_left1, sep_right1;
        std::uint8_t h2, v2, tl2, tr2, bl2, br2, sep_left2, sep_right2;
        std::uint8_t arrow_up, arrow_down, shade;
        std::uint32_t normal, label, highlight, marked, title;
        std::uint8_t arrow_left, arrow_right;
        std::string machine_type;
    };
    const Style &style() const { return style_; }

  private:
    struct Open_ {
        std::size_t layout;
        std::size_t highlight = 0;  // item or field
        std::size_t top = 0;        // first item shown
        std::set<std::size_t> marked{};
        std::vector<std::string> values{};
        std::vector<std::size_t> choice{};
        std::size_t shift = 0;                 // of the highlighted item, scrolled left
        std::vector<std::size_t> cursor{};     // in each typed field
        std::vector<std::size_t> view{};       // first character shown of each typed field
        std::string typed{};                   // type-ahead so far
        std::vector<std::string> lines{};      // of an edit screen
        std::size_t line = 0, column = 0;      // edit screen cursor
        bool block = false;                    // an edit screen's block is marked
    };
    void ListKey(Open_ &top, const PortalLayout &layout, int key);
    void FormKey(Open_ &top, const PortalLayout &layout, int key);
    void EditKey(Open_ &top, int key);
    std::size_t ItemRows(const PortalLayout &layout) const {
        std::size_t extra = (layout.heading.empty() ? 0 : 1) + (layout.details.empty() ? 0 : 1);
        return Rows(layout) > extra ? Rows(layout) - extra : 0;
    }
    std::size_t FieldWidth(const PortalLayout &layout, std::size_t field) const;
    void OpenLocked(const std::string &name);
    void DrawPortal(RefScreen &screen, const Open_ &open, bool top) const;
    std::size_t Rows(const PortalLayout &layout) const { return layout.height > 4 ? layout.height - 4 : 0; }

    mutable std::mutex mutex_;
    Style style_;
    bool monochrome_;
    std::vector<PortalLayout> portals_;
    std::vector<Open_> stack_;
    std::vector<std::string> answers_;
};

}  // namespace tqtest::refslave
