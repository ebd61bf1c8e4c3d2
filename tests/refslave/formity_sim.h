// A key-driven simulator of a small text-UI application for the reference slave: framed
// portals (menus, scrolling lists, forms with typed and cycled fields, information boxes)
// stacked one on another, drawn with the frame characters and attributes of a machine type.
//
//   FormitySim sim(FormitySim::Machine::kIbm, DemoPortals(), "main");
//   sim.Attach(slave);  // draws the screen, and again for every key and screen request
//
// Keys (decoded codes): 276 next item or field, 274 previous, 260 marks the item, Enter (10
// or 13) opens the item's portal or cycles a choice field, Escape (27) closes the top portal,
// printable characters and backspace (8) edit a typed field.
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
    enum class Kind { kMenu, kList, kForm, kInfo };
    std::string name;  // how items and tests refer to it
    std::string title;
    Kind kind = Kind::kMenu;
    int x = 0, y = 0, width = 0, height = 0;  // frame included
    bool double_frame = true;
    std::vector<std::string> items{};  // menu and list items, info lines
    std::vector<std::string> opens{};  // per item: the portal Enter opens ("" none)
    std::vector<FieldLayout> fields{};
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

    // The attributes this machine draws with, for tests that paint screens of their own.
    struct Style {
        std::uint8_t h1, v1, tl1, tr1, bl1, br1, sep_left1, sep_right1;
        std::uint8_t h2, v2, tl2, tr2, bl2, br2, sep_left2, sep_right2;
        std::uint8_t arrow_up, arrow_down, shade;
        std::uint32_t normal, label, highlight, marked, title;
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
    };
    void OpenLocked(const std::string &name);
    void DrawPortal(RefScreen &screen, const Open_ &open, bool top) const;
    std::size_t Rows(const PortalLayout &layout) const { return layout.height > 4 ? layout.height - 4 : 0; }

    mutable std::mutex mutex_;
    Style style_;
    bool monochrome_;
    std::vector<PortalLayout> portals_;
    std::vector<Open_> stack_;
};

}  // namespace tqtest::refslave
