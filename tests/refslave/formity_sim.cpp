// The text-UI simulator: a stack of open portals edited by keys and drawn on a RefScreen.
#include "refslave/formity_sim.h"

#include <algorithm>
#include <cctype>
#include <fnmatch.h>
#include <stdexcept>

#include "refslave/ref_slave.h"

namespace tqtest::refslave {
namespace {

using Style = FormitySim::Style;

// Frame characters and attributes as each machine type's UI draws them.
const Style kStyles[] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9,
     0x1E, 0x1F, 0xB0, 0x1F, 0x1E, 0x71, 0xF1, 0x1B, 0x11, 0x10, "IBM"},
    {0x06, 0x05, 0x01, 0x02, 0x03, 0x04, 0x19, 0x17, 0x06, 0x05, 0x01, 0x02, 0x03, 0x04, 0x19, 0x17,
     0x1C, 0x07, 0x1A, 0x08, 0x00, 0x0C, 0x0C, 0x48, 0x1F, 0x1E, "PS55"},
    {0x95, 0x96, 0x98, 0x99, 0x9A, 0x9B, 0x93, 0x92, 0x95, 0x96, 0x9C, 0x9D, 0x9E, 0x9F, 0x93, 0x92,
     0x1E, 0x1F, 0xFE, 0xE1, 0xC1, 0xE5, 0xE7, 0xA1, 0x1D, 0x1C, "PC98"},
};
// Monochrome attributes of the "IBM" machine (normal, label, highlight, marked, title).
constexpr std::uint32_t kIbmMono[] = {0x07, 0x0F, 0x70, 0xF0, 0x87};

// Cuts the text to `width` characters and pads it with spaces to exactly that width, so every
// drawn row fills the portal's inner width; at width 8, "Files" becomes "Files   " and a
// 10-character text loses its last two characters.
std::string Fit(const std::string &s, std::size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

// The machine's enum value indexes kStyles directly, so the enum order has to match the table
// order. The constructor ends by opening `first`, which throws std::invalid_argument when no
// layout has that name.
FormitySim::FormitySim(Machine machine, std::vector<PortalLayout> portals, const std::string &first,
                       bool monochrome)
    : style_(kStyles[static_cast<int>(machine)]),
      monochrome_(monochrome),
      portals_(std::move(portals)) {
    // Only the "IBM" machine swaps in monochrome attributes; other machines keep their table
    // attributes when monochrome, although Draw still reports the monochrome video mode for them.
    if (monochrome && machine == Machine::kIbm) {
        style_.normal = kIbmMono[0];
        style_.label = kIbmMono[1];
        style_.highlight = kIbmMono[2];
        style_.marked = kIbmMono[3];
        style_.title = kIbmMono[4];
    }
    // The lock-free OpenLocked is used here because no other thread can reach the object before
    // construction ends.
    OpenLocked(first);
}

// Draws the current stack onto a fresh screen and hands it to the slave, then registers two
// callbacks: key input is applied and the screen redrawn, while a screen request only redraws.
// Both capture `this`, so the simulator must outlive the slave's use of them.
void FormitySim::Attach(RefSlave &slave) {
    RefScreen screen = TextScreen({});
    Draw(screen);
    slave.SetScreen(screen);
    slave.OnKeys([this](const KeyInput &input, RefScreen &s) {
        Keys(input);
        Draw(s);
    });
    slave.OnScreenRequest([this](int, RefScreen &s) { Draw(s); });
}

// Public entry that takes the mutex; OpenLocked expects its caller to hold it already.
void FormitySim::Open(const std::string &name) {
    std::lock_guard lock(mutex_);
    OpenLocked(name);
}

// Pushes a new entry for the first layout with this name, so with duplicate names the first one
// wins, and opening a name twice stacks two entries. The per-field vectors get one element per
// field: a choice field starts at its first choice, a typed field starts empty, and choice, cursor
// and view all start at 0.
void FormitySim::OpenLocked(const std::string &name) {
    for (std::size_t i = 0; i < portals_.size(); ++i)
        if (portals_[i].name == name) {
            Open_ open{i};
            for (const auto &field : portals_[i].fields) {
                open.values.push_back(field.choices.empty() ? "" : field.choices[0]);
                open.choice.push_back(0);
                open.cursor.push_back(0);
                open.view.push_back(0);
            }
            if (portals_[i].kind == PortalLayout::Kind::kEdit) open.lines = portals_[i].items;
            if (open.lines.empty()) open.lines.emplace_back();
            stack_.push_back(std::move(open));
            return;
        }
    throw std::invalid_argument("no portal " + name);
}

// Typed characters are cleared once per request, so type-ahead matches only within one request.
// Each key then goes to whichever portal is on top at that moment, which can change mid-request as
// keys open or close portals; once the stack is empty, the remaining keys are dropped.
void FormitySim::Keys(const KeyInput &input) {
    std::lock_guard lock(mutex_);
    // Type-ahead looks at the characters of one typing request.
    for (auto &open : stack_) open.typed.clear();
    for (int key : input.keys) {
        if (stack_.empty()) return;
        // The reference is taken afresh for each key because OpenLocked's push_back can reallocate
        // stack_.
        Open_ &top = stack_.back();
        const PortalLayout &layout = portals_[top.layout];
        // On a layout with a `confirm` portal, key 27 opens that portal on top instead of closing
        // this one; otherwise it closes the top portal.
        if (key == 27) {
            if (!layout.confirm.empty()) OpenLocked(layout.confirm);
            else stack_.pop_back();
        } else if (key == 615) {
            // Opens "exit" only if a layout of that name exists. It opens once per layout named
            // "exit", so duplicate names stack duplicates.
            for (const auto &portal : portals_)
                if (portal.name == "exit") OpenLocked("exit");
        } else if (layout.kind == PortalLayout::Kind::kForm) {
            FormKey(top, layout, key);
        } else if (layout.kind == PortalLayout::Kind::kEdit) {
            EditKey(top, key);
        } else {
            ListKey(top, layout, key);
        }
    }
}

// `highlight` is the bar's item, `top` the first visible item and `shift` the horizontal offset of
// the bar's text. The early return on an empty list or zero item rows keeps `count - 1` and the
// scrolling arithmetic from underflowing.
void FormitySim::ListKey(Open_ &top, const PortalLayout &layout, int key) {
    const std::size_t count = layout.items.size(), rows = ItemRows(layout);
    if (!count || !rows) return;
    // Moves the bar and scrolls the least needed to keep it visible; with 5 rows, top 0 and a move
    // to item 7, top becomes 7 + 1 - 5 = 3.
    auto show = [&](std::size_t item) {
        top.highlight = item;
        top.shift = 0;
        if (top.highlight < top.top) top.top = top.highlight;
        if (top.highlight >= top.top + rows) top.top = top.highlight + 1 - rows;
    };
    bool printable = key >= 32 && key < 127;
    // Any non-printable key ends the type-ahead run.
    if (!printable) top.typed.clear();
    const std::size_t last = count - 1;
    // Key 276 steps one item forward. From the last item it returns to the first only when the
    // layout wraps.
    if (key == 276) {
        if (top.highlight < last) show(top.highlight + 1);
        else if (layout.wraps) show(0), top.top = 0;
    } else if (key == 274 && top.highlight > 0) {
        // Key 274 steps back and stops at item 0 without wrapping.
        show(top.highlight - 1);
    } else if (key == 273) {
        // Key 273 jumps forward by a page of `rows`, clamped to the last item; from highlight 2
        // with 5 rows and 4 items, it lands on 3.
        if (top.highlight < last) show(std::min(last, top.highlight + rows));
        else if (layout.wraps) show(0), top.top = 0;
    } else if (key == 970) {
        show(0);
    } else if (key == 260) {
        // Toggles the mark: erase returns 0 when the item was unmarked, and only then is it
        // inserted.
        if (!top.marked.erase(top.highlight)) top.marked.insert(top.highlight);
    } else if (key == 261 && !layout.pattern.empty()) {
        // Opens the layout's pattern portal, which FormKey's marks_pattern branch applies to this
        // list.
        OpenLocked(layout.pattern);
    } else if (key == 277) {
        // Shifts the bar's text while the remainder still overflows the item width; with width 10
        // and a 13-character item, shift stops at 3. FieldWidth ignores its field index for
        // non-form layouts.
        if (top.shift + (FieldWidth(layout, 0)) < layout.items[top.highlight].size()) ++top.shift;
    } else if (key == 275 && top.shift > 0) {
        --top.shift;
    } else if (key == 269) {
        top.shift = 0;
    } else if (key == 10 || key == 13) {
        // Enter on a `leaves` list records the item and closes the whole stack for item 0,
        // otherwise only this portal. An `answers` list records it and closes this portal and the
        // one below it. Any other list opens the portal named for that index in `opens`, if there
        // is one.
        std::string chosen = layout.items[top.highlight];
        if (layout.leaves) {
            answers_.push_back(chosen);
            if (top.highlight == 0) stack_.clear();
            else stack_.pop_back();
        } else if (layout.answers) {
            answers_.push_back(chosen);
            stack_.pop_back();
            if (!stack_.empty()) stack_.pop_back();
        } else if (top.highlight < layout.opens.size() && !layout.opens[top.highlight].empty()) {
            OpenLocked(layout.opens[top.highlight]);
        }
    } else if (printable) {
        // Moves the bar to the first item that starts with the typed run, ignoring case. When
        // nothing matches, the bar stays put but the run keeps its characters.
        top.typed.push_back(static_cast<char>(key));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string &item = layout.items[i];
            bool starts = item.size() >= top.typed.size() &&
                          std::equal(top.typed.begin(), top.typed.end(), item.begin(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                          });
            if (starts) {
                show(i);
                break;
            }
        }
    }
}

// Here `highlight` is the current field's index. Returning on a form with no fields keeps `f`
// inside values, cursor and view, which OpenLocked sized to the fields.
void FormitySim::FormKey(Open_ &top, const PortalLayout &layout, int key) {
    const std::size_t count = layout.fields.size();
    if (!count) return;
    std::size_t f = top.highlight;
    bool typed = layout.fields[f].choices.empty();
    std::string &value = top.values[f];
    std::size_t &cursor = top.cursor[f];
    // Enter on a pattern form that has a portal below it takes the first field's value as a
    // case-folded fnmatch glob. It adds every matching item of the list beneath to its marks
    // without clearing older ones, then closes the form.
    if ((key == 10 || key == 13) && layout.marks_pattern && stack_.size() > 1) {
        std::string pattern = top.values[0];
        stack_.pop_back();  // `top` is gone from here on
        Open_ &list = stack_.back();
        const auto &items = portals_[list.layout].items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (fnmatch(pattern.c_str(), items[i].c_str(), FNM_CASEFOLD) == 0) list.marked.insert(i);
        return;
    }
    // Keys 276 and 274 move between fields, clamped at both ends; key 270 returns to the first
    // field.
    if (key == 276 && f + 1 < count) {
        ++top.highlight;
    } else if (key == 274 && f > 0) {
        --top.highlight;
    } else if (key == 270) {
        top.highlight = 0;
    } else if ((key == 10 || key == 13) && !typed) {
        // Enter on a choice field cycles forward and wraps; with 3 choices, index 2 goes to 0.
        // `choices` is non-empty here because `typed` is false.
        const auto &choices = layout.fields[f].choices;
        top.choice[f] = (top.choice[f] + 1) % choices.size();
        value = choices[top.choice[f]];
    } else if (typed) {
        // In a typed field, the cursor stays between 0 and value.size(). Key 8 deletes the
        // character before the cursor, and printable keys insert at the cursor.
        if (key == 269) cursor = 0;
        else if (key == 272) cursor = value.size();
        else if (key == 277 && cursor < value.size()) ++cursor;
        else if (key == 275 && cursor > 0) --cursor;
        else if (key == 8 && cursor > 0) value.erase(--cursor, 1);
        else if (key >= 32 && key < 127) value.insert(cursor++, 1, static_cast<char>(key));
        // Scrolls the view to keep the cursor visible within the field width; with width 8, cursor
        // 10 and view 0, view becomes 10 + 1 - 8 = 3. A zero width skips the forward scroll.
        std::size_t width = FieldWidth(layout, f);
        std::size_t &view = top.view[f];
        if (cursor < view) view = cursor;
        if (width && cursor >= view + width) view = cursor + 1 - width;
    }
}

void FormitySim::EditKey(Open_ &top, int key) {
    auto &lines = top.lines;
    if (key == 970) top.line = 0, top.column = 0;
    else if (key == 973) top.line = lines.size() - 1, top.column = 0;
    else if (key == 269) top.column = 0;
    else if (key == 272) top.column = lines[top.line].size();
    else if (key == 260) top.block = !top.block;
    else if (key == 271 && top.block) lines.assign(1, ""), top.line = 0, top.column = 0, top.block = false;
    else if (key == 10 || key == 13) {
        std::string rest = lines[top.line].substr(top.column);
        lines[top.line].resize(top.column);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(++top.line), rest);
        top.column = 0;
    } else if (key == 8 && top.column > 0) {
        lines[top.line].erase(--top.column, 1);
    } else if (key == 8 && top.line > 0) {
        top.column = lines[top.line - 1].size();
        lines[top.line - 1] += lines[top.line];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(top.line--));
    } else if (key >= 32 && key < 127) {
        lines[top.line].insert(top.column++, 1, static_cast<char>(key));
    }
}

// `inner` drops the two frame columns. A list item loses two more columns for its leading space
// and marker; a form field loses its label plus the two spaces around it. With width 30 and label
// "Mode:", that gives 28 - 7 = 21. The result is 0 when nothing fits.
std::size_t FormitySim::FieldWidth(const PortalLayout &layout, std::size_t field) const {
    std::size_t inner = static_cast<std::size_t>(layout.width - 2);
    if (layout.kind != PortalLayout::Kind::kForm) return inner > 2 ? inner - 2 : 0;  // item text
    std::size_t label = layout.fields[field].label.size() + 2;
    return inner > label ? inner - label : 0;
}

// Rebuilds the whole screen on every call: the title on row 0, the shade character on every lower
// row, then each open portal from bottom to top so later ones cover earlier ones. Only the last
// portal places the cursor, and DrawPortal relies on the mutex taken here.
void FormitySim::Draw(RefScreen &screen) const {
    std::lock_guard lock(mutex_);
    screen.machine_type = style_.machine_type;
    screen.video_mode = monochrome_ ? 7 : 3;
    screen.attribute_width = 1;
    screen.text.assign(static_cast<std::size_t>(screen.ImageRows()), std::string());
    screen.attributes.clear();
    screen.fill_attribute = style_.normal;
    screen.Write(0, 0, " Utility");
    // The shaded background marks the screen as the UI's.
    for (int row = 1; row < screen.ImageRows(); ++row)
        screen.Write(row, 0, std::string(static_cast<std::size_t>(screen.ImageColumns()),
                                         static_cast<char>(style_.shade)));
    for (std::size_t i = 0; i < stack_.size(); ++i) DrawPortal(screen, stack_[i], i + 1 == stack_.size());
}

// Row 0 is the top frame, row 1 the title, row 2 the separator, then an optional heading and the
// body, with the bottom frame at height - 1. `row` paints the whole row normal, then gives only
// the left frame cell the frame attribute.
void FormitySim::DrawPortal(RefScreen &screen, const Open_ &open, bool top) const {
    const PortalLayout &layout = portals_[open.layout];
    const Style &s = style_;
    bool d = layout.double_frame;
    auto c = [](std::uint8_t b) { return static_cast<char>(b); };
    std::size_t inner = static_cast<std::size_t>(layout.width - 2);
    int x = layout.x, y = layout.y;
    std::uint32_t frame = layout.frame_attribute ? layout.frame_attribute : s.normal;
    auto row = [&](int r, char left, const std::string &middle, char right) {
        screen.Write(y + r, x, std::string(1, left) + middle + std::string(1, right));
        screen.Paint(y + r, x, layout.width, s.normal);
        screen.Paint(y + r, x, 1, frame);
    };
    char h = c(d ? s.h2 : s.h1), v = c(d ? s.v2 : s.v1);
    row(0, c(d ? s.tl2 : s.tl1), std::string(inner, h), c(d ? s.tr2 : s.tr1));
    row(1, v, Fit(" " + layout.title, inner), v);
    screen.Paint(y + 1, x + 1, static_cast<int>(inner), s.title);
    // A single-framed list carries its marker column through the separator.
    std::string separator(inner, c(s.h1));
    bool display_list = layout.kind == PortalLayout::Kind::kList && !d;
    // Index 2 is the column of the list's marker, one past the leading space.
    if (display_list && inner > 2) separator[2] = c(s.v1);
    row(2, c(d ? s.sep_left2 : s.sep_left1), separator, c(d ? s.sep_right2 : s.sep_right1));
    const std::size_t rows = Rows(layout);
    int first_row = 3;
    if (!layout.heading.empty() && rows) {
        row(first_row++, v, Fit("  " + layout.heading, inner), v);
    }
    const std::size_t item_rows = ItemRows(layout);
    const std::size_t item_width = FieldWidth(layout, 0);
    switch (layout.kind) {
    case PortalLayout::Kind::kForm:
        for (std::size_t r = 0; r < item_rows; ++r) {
            // Rows past the last field are drawn blank. A typed field shows its value from its
            // view offset, while a choice field shows its whole value; both are cut to the field
            // width.
            int screen_row = y + first_row + static_cast<int>(r);
            if (r >= layout.fields.size()) {
                row(first_row + static_cast<int>(r), v, std::string(inner, ' '), v);
                continue;
            }
            std::string label = " " + layout.fields[r].label + " ";
            std::size_t width = FieldWidth(layout, r);
            std::string shown = layout.fields[r].choices.empty() ? open.values[r].substr(std::min(open.view[r], open.values[r].size()))
                                                                 : open.values[r];
            row(first_row + static_cast<int>(r), v, Fit(label + shown.substr(0, width), inner), v);
            screen.Paint(screen_row, x + 1, static_cast<int>(label.size()), s.label);
            // One field alone is never highlighted: the cursor shows where it is.
            if (r == open.highlight && layout.fields.size() > 1)
                screen.Paint(screen_row, x + 1 + static_cast<int>(label.size()), static_cast<int>(width), s.highlight);
        }
        break;
    case PortalLayout::Kind::kEdit:
        // Lines are drawn from the first with no vertical scrolling. An active block highlights
        // every existing line.
        for (std::size_t r = 0; r < item_rows; ++r) {
            std::string text = r < open.lines.size() ? open.lines[r] : "";
            row(first_row + static_cast<int>(r), v, Fit(text, inner), v);
            if (open.block && r < open.lines.size())
                screen.Paint(y + first_row + static_cast<int>(r), x + 1, static_cast<int>(inner), s.highlight);
        }
        break;
    case PortalLayout::Kind::kInfo:
        for (std::size_t r = 0; r < item_rows; ++r) {
            std::string text = r < layout.items.size() ? " " + layout.items[r] : "";
            row(first_row + static_cast<int>(r), v, Fit(text, inner), v);
        }
        break;
    default:
        // The right frame cell signals overflow: a right arrow when the text is wider than the
        // item width, else an up arrow on the first row when scrolled down, else a down arrow on
        // the last row when more items follow. A left arrow in the marker column means the bar's
        // text is shifted.
        for (std::size_t r = 0; r < item_rows; ++r) {
            int screen_row = y + first_row + static_cast<int>(r);
            std::size_t index = open.top + r;
            bool item = index < layout.items.size();
            bool bar = item && index == open.highlight;
            std::size_t shift = bar ? open.shift : 0;
            std::string text = item ? layout.items[index].substr(std::min(shift, layout.items[index].size())) : "";
            char marker = shift > 0 ? c(s.arrow_left) : c(s.v1);
            char right = v;
            if (item && text.size() > item_width) right = c(s.arrow_right);
            else if (r == 0 && open.top > 0) right = c(s.arrow_up);
            else if (r + 1 == item_rows && open.top + item_rows < layout.items.size()) right = c(s.arrow_down);
            row(first_row + static_cast<int>(r), v, Fit(std::string(" ") + marker + text.substr(0, item_width), inner), right);
            int item_x = x + 3, width = static_cast<int>(item_width);
            bool marked = open.marked.count(index) > 0;
            // The bar uses the marked attribute on a marked item and the highlight attribute
            // otherwise; other marked items use the label attribute.
            if (bar) screen.Paint(screen_row, item_x, width, marked ? s.marked : s.highlight);
            else if (item && marked) screen.Paint(screen_row, item_x, width, s.label);
        }
        if (!layout.details.empty()) {
            int detail_row = first_row + static_cast<int>(item_rows);
            // The detail row under the items shows the text belonging to the bar's item, or
            // nothing when it has none.
            std::string detail = open.highlight < layout.details.size() ? layout.details[open.highlight] : "";
            row(detail_row, v, Fit(" " + detail, inner), v);
            screen.Paint(y + detail_row, x + 2, static_cast<int>(detail.size()), s.highlight);
        }
    }
    row(layout.height - 1, c(d ? s.bl2 : s.bl1), std::string(inner, h), c(d ? s.br2 : s.br1));
    // Only the top portal moves the cursor, so covered portals leave it alone.
    if (!top) return;
    // Where the cursor stands: at the bar's item, in a typed field, on an edit line; a
    // choice field has no edit cursor (the screen's corner).
    int cursor_x = x + 3, cursor_y = y + first_row;
    switch (layout.kind) {
    case PortalLayout::Kind::kForm:
        // A choice field parks the cursor in the screen's corner. A typed field puts it past the
        // label and its two spaces, at cursor minus view.
        if (!layout.fields.empty() && !layout.fields[open.highlight].choices.empty()) {
            cursor_x = 0, cursor_y = 0;
        } else if (!layout.fields.empty()) {
            std::size_t f = open.highlight;
            cursor_x = x + 1 + static_cast<int>(layout.fields[f].label.size() + 2 + open.cursor[f] - open.view[f]);
            cursor_y = y + first_row + static_cast<int>(f);
        }
        break;
    case PortalLayout::Kind::kEdit:
        cursor_x = x + 1 + static_cast<int>(open.column);
        cursor_y = y + first_row + static_cast<int>(open.line);
        break;
    case PortalLayout::Kind::kInfo:
        cursor_y = y + 1;
        break;
    default:
        // A list puts the cursor on the bar's row, counted from the first visible item.
        cursor_y = y + first_row + static_cast<int>(open.highlight - open.top);
    }
    // Positions are narrowed to 8 bits, which holds only while portals stay within 256 columns and
    // rows.
    screen.cursor_column = static_cast<std::uint8_t>(cursor_x);
    screen.cursor_row = static_cast<std::uint8_t>(cursor_y);
}

// Titles of the open portals, from bottom to top.
std::vector<std::string> FormitySim::OpenTitles() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> titles;
    for (const auto &open : stack_) titles.push_back(portals_[open.layout].title);
    return titles;
}

// Values of the top portal only, copied under the lock; empty when no portal is open.
std::vector<std::string> FormitySim::FieldValues() const {
    std::lock_guard lock(mutex_);
    return stack_.empty() ? std::vector<std::string>{} : stack_.back().values;
}

std::vector<std::string> FormitySim::Answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

// Lines of the top portal; empty when no portal is open.
std::vector<std::string> FormitySim::EditLines() const {
    std::lock_guard lock(mutex_);
    return stack_.empty() ? std::vector<std::string>{} : stack_.back().lines;
}

// Marks of the top portal only; a list's marks are not reported while a portal is open above it.
std::set<std::size_t> FormitySim::Marked() const {
    std::lock_guard lock(mutex_);
    return stack_.empty() ? std::set<std::size_t>{} : stack_.back().marked;
}

}  // namespace tqtest::refslave
