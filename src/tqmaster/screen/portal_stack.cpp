// The text-UI hook: loads the tables for the slave's machine type and keeps the stack of
// portals in step with the screen; and the questions asked of the stack.
#include "tqmaster/screen/portal_stack.h"

#include <algorithm>
#include <cstring>

#include "tqmaster.h"
#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/screen_failure.h"

namespace tq::screen::formity {
namespace {

// These values are compared with master().slaves.slave_type to choose which tables to load and, in
// tqInMenuUtility, to decide on the server console.
constexpr short kWorkstation = 2;
constexpr short kServerConsole = 3;

FormityState &state() { return master().formity; }

// False (after the failure) for a workstation of an unknown machine type.
bool load_tables() {
    auto &formity = state();
    short slave_type = master().slaves.slave_type;
    const std::string &machine = master().screen.machine_type;
    if (slave_type != kWorkstation) {
        if (formity.tables && formity.loaded_slave_type == slave_type) return true;
        formity.tables = &ibm_tables();
    } else {
        if (formity.tables && formity.loaded_slave_type == slave_type &&
            formity.loaded_machine_type == machine)
            return true;
        const MachineTables *tables = tables_for_machine(machine);
        if (!tables) {
            formity.tables = nullptr;
            fail_with(439, 1142, {machine.c_str()});
            return false;
        }
        formity.tables = tables;
    }
    // The slave type and machine type are recorded only after a successful load, so the next hook
    // run can skip the look-up.
    formity.loaded_slave_type = slave_type;
    formity.loaded_machine_type = machine;
    return true;
}

// The cursor cell's test: one cell past the right or bottom border counts as inside.
bool cursor_in(const WindowRect &rect) {
    const auto &image = master().screen;
    return image.cursor_column >= rect.x && image.cursor_column <= rect.x + rect.width &&
           image.cursor_row >= rect.y && image.cursor_row <= rect.y + rect.height;
}

// An entry counts as unchanged when its corner still shows a visible portal with exactly the
// stored title.
bool unchanged(const PortalScreen &screen, const PortalEntry &entry) {
    return screen.visible_portal(entry.corner, true) && screen.title(entry.corner) == entry.title;
}

bool known(const PortalScreen &screen, std::int64_t corner, const std::string &title) {
    auto &entries = state().stack.entries;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->corner == corner && entry->title == title) return true;
    // This second pass relies on SameWindow, which here returns 0 for any titles, so only exact
    // title matches count as known.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->corner == corner && SameWindow(title.c_str(), entry->title.c_str()) == 1) {
            entry->title = title;
            return true;
        }
    (void)screen;
    return false;
}

std::optional<std::int64_t> find_new_portal(const PortalScreen &screen) {
    // Returns the first visible corner, in corners() order, whose title is not already on the
    // stack.
    for (std::int64_t corner : screen.corners())
        if (screen.visible_portal(corner, true) && !known(screen, corner, screen.title(corner)))
            return corner;
    return std::nullopt;
}

// False after the failure of a full stack or of no portal to make current.
bool update_stack(const PortalScreen &screen) {
    // The stack is updated in this order: push new portals, pop changed entries from the top, cut
    // the stack back to the top portal holding a highlight or the cursor, choose the current
    // portal, then show it.
    auto &stack = state().stack;
    for (auto &entry : stack.entries) entry.opened_now = false;
    const std::size_t count_before = stack.entries.size();
    if (stack.entries.empty()) stack.current = -1;

    std::size_t added = 0;
    while (auto corner = find_new_portal(screen)) {
        // A full stack fails mid-way, and any portals already pushed in this update stay on the
        // stack.
        if (stack.entries.size() >= kMaxPortals) {
            fail_showing_screen(30, 1023, {static_cast<int>(kMaxPortals)});
            return false;
        }
        stack.entries.push_back({*corner, false, true, screen.title(*corner)});
        stack.current = -1;
        ++added;
    }
    // Entries are popped only from the top, so a changed entry below an unchanged one stays on the
    // stack.
    while (!stack.entries.empty() && !unchanged(screen, stack.entries.back())) {
        stack.entries.pop_back();
        stack.current = -1;
    }
    for (std::size_t i = stack.entries.size(); i-- > 0;) {
        const auto &entry = stack.entries[i];
        if (!unchanged(screen, entry)) continue;
        WindowRect rect = screen.rectangle(entry.corner);
        auto highlighted = screen.first_highlighted(rect);
        // A highlight in the rectangle's first cell does not count. Because cursor_in is
        // inclusive, a cursor one cell past the right or bottom border also counts.
        if ((highlighted && *highlighted != 0) || cursor_in(rect)) {
            show_portal(screen, entry.corner);
            if (stack.entries.size() > i + 1) {
                // Portals above the one holding the focus are dropped, and the current portal is
                // chosen again.
                stack.entries.resize(i + 1);
                stack.current = -1;
            }
            break;
        }
    }
    if (stack.current == -1) {
        if (stack.entries.empty()) {
            fail_showing_screen(28, 1022);
            return false;
        }
        stack.current = stack.entries.back().corner;
    }
    // When two or more portals appeared at once, the title cursor is set to the top entry, so
    // GetAWindowTitle walks down through them.
    if (added >= 2) {
        stack.title_cursor = static_cast<int>(stack.entries.size()) - 1;
        DoNewWindows();
    }
    // When the stack ended up smaller than it started, the current portal goes to the topmost
    // entry that has been current before. This overrides the top-entry choice just made.
    if (stack.entries.size() < count_before) {
        for (auto entry = stack.entries.rbegin(); entry != stack.entries.rend(); ++entry)
            if (entry->been_current) {
                stack.current = entry->corner;
                break;
            }
    }
    for (auto entry = stack.entries.rbegin(); entry != stack.entries.rend(); ++entry)
        if (entry->corner == stack.current) {
            entry->been_current = true;
            break;
        }
    // This point is reached only with a current portal set, because an empty stack has already
    // failed above.
    if (!stack.entries.empty()) show_portal(screen, stack.current);
    return true;
}

}  // namespace

std::optional<PortalScreen> portal_screen() {
    const auto &formity = state();
    const auto &image = master().screen;
    if (!formity.tables) return std::nullopt;
    // The view is built over the master's image buffers, so it is valid only until the image
    // changes.
    return PortalScreen(*formity.tables, formity.roles, image.rows, image.columns, image.text,
                        image.attributes, image.attribute_width);
}

std::optional<std::int64_t> first_visible_portal(const PortalScreen &screen) {
    for (std::int64_t corner : screen.corners())
        if (screen.visible_portal(corner, true)) return corner;
    return std::nullopt;
}

void show_portal(const PortalScreen &screen, std::int64_t corner) {
    // The rectangle is stored in the formity state and handed to define_window, which fills the
    // window image that PortalWindow::current reads.
    WindowRect rect = screen.rectangle(corner);
    auto &formity = state();
    formity.rect_x = rect.x;
    formity.rect_y = rect.y;
    formity.rect_width = rect.width;
    formity.rect_height = rect.height;
    define_window(rect);
}

void forget_hook_run() { state().hook_ran = false; }

}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

void FormityHook(void) {
    tq::LibraryCall call;
    auto &formity = state();
    // The flag is set before anything can fail, so the check in tqInMenuUtility passes even after
    // a failed table load.
    formity.hook_ran = true;
    if (!load_tables()) {
        tq::master().screen.hook_failed = true;
        return;
    }
    // The stack belongs to the slave and console screen shown.
    tq::console::follow_shown_screen();
    // Outside the text UI, the stack is emptied. update_stack then resets the current portal when
    // it next runs on an empty stack.
    if (tqInMenuUtility() != 1) {
        formity.stack.entries.clear();
        return;
    }
    // The roles are computed again on each run from the current video mode, before the screen view
    // is built.
    formity.roles = roles_for(*formity.tables, tq::master().screen.video_mode);
    auto screen = portal_screen();
    if (!screen || !update_stack(*screen)) tq::master().screen.hook_failed = true;
}

void DoNewWindows(void) {}

short SameWindow(const char *title, const char *stacked_title) {
    (void)title;
    (void)stacked_title;
    return 0;
}

const char *GetAWindowTitle(void) {
    tq::LibraryCall call;
    auto &formity = state();
    auto &stack = formity.stack;
    int i = stack.title_cursor;
    // A cursor that is out of range, including the -1 reached after walking past the bottom entry,
    // gives null.
    if (i < 0 || i >= static_cast<int>(stack.entries.size())) return nullptr;
    const auto &entry = stack.entries[static_cast<std::size_t>(i)];
    // A portal of the latest update counts as new though it was made current at once.
    if (entry.been_current && !entry.opened_now) return nullptr;
    auto screen = portal_screen();
    if (!screen || !screen->visible_portal(entry.corner, true)) return nullptr;
    // The cursor is moved down before returning, so the next call gives the entry below.
    stack.title_cursor = i - 1;
    std::string title = screen->title(entry.corner);
    std::size_t length = std::min(title.size(), formity.title_buffer.size() - 1);
    std::memcpy(formity.title_buffer.data(), title.data(), length);
    formity.title_buffer[length] = '\0';
    return formity.title_buffer.data();
}

short tqInMenuUtility(void) {
    tq::LibraryCall call;
    auto &formity = state();
    const auto &image = tq::master().screen;
    // If the hook has neither run nor been installed as the image's hook, error 231 is logged and
    // the master quits.
    if (!formity.hook_ran && image.hook != FormityHook) {
        tq::log_error_message(false, 231, {});
        tqMasterQuit(1);
        return 0;
    }
    if (!image.text_mode || tqCursorIsAtPrompt() == 1) return 0;
    // Before any table load, the IBM tables are used, so this test can run ahead of the first
    // hook.
    const MachineTables &tables = formity.tables ? *formity.tables : ibm_tables();
    PortalScreen screen(tables, formity.roles, image.rows, image.columns, image.text,
                        image.attributes, image.attribute_width);
    if (!first_visible_portal(screen)) return 0;
    // Once a visible portal exists, a server console counts as in the text UI. Other slaves need
    // one of the frame signs tested below.
    if (tq::master().slaves.slave_type == kServerConsole) return 1;
    if (screen.is(0, kTopLeft) && screen.frame_test(0, false)) return 1;
    for (std::int64_t cell = 0; cell < screen.cells(); ++cell)
        if (screen.is(cell, kShade)) return 1;
    const std::int64_t columns = screen.columns();
    for (std::int64_t row = 1; row <= 4; ++row) {
        // With 80 columns, row 2 tests cell 160 for a top-left corner and cell 81 above it for a
        // horizontal line.
        std::int64_t cell = row * columns, above = (row - 1) * columns + 1;
        if (screen.is(cell, kTopLeft) && !screen.is(above, kHorizontal)) return 1;
        if (screen.is(cell, kTopLeftDouble) && !screen.is(above, kHorizontalDouble)) return 1;
    }
    return 0;
}

}  // extern "C"
