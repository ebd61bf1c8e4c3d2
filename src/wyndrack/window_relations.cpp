// A window's relatives: the relation codes, the walk within one task, the control of a
// class before or after a window in tab order, its index among its siblings; and moving
// the focus to a window.
#include <string>

#include "wyndrack.h"
#include "wyndrack/reporting.h"
#include "wyndrack/window_facts.h"
#include "wyndrack/window_search.h"

namespace wr {
namespace {

constexpr const char* kPopupMenuClass = "#32768";

// True for a shown window other than a popup menu that belongs to another thread; the within-task
// walk hides such relatives.
bool visible_foreign_window(HWND window, DWORD task) {
    return IsWindowVisible(window) && window_class(window) != kPopupMenuClass &&
           grGetWindowTask(window) != task;
}

// From `window` through its siblings in one direction, wrapping at the ends, back to
// `window` itself (tested last).
HWND sibling_of_class(HWND window, const char* ctrl_class, UINT step, UINT wrap_to) {
    // A null window, or a missing or empty class, gives null without walking.
    if (!window || !given(ctrl_class)) return nullptr;
    HWND w = window;
    do {
        HWND next = GetWindow(w, step);
        // At either end, the wrap command jumps to the other end of the sibling list. With
        // siblings A, B, C, D, start B and the class of A, searching after visits C, D, A.
        w = next ? next : GetWindow(w, wrap_to);
        if (!w) return nullptr;
        // The start window is tested last, so it is returned when it alone has the class.
        if (window_class(w) == ctrl_class) return w;
    } while (w != window);
    return nullptr;
}

short set_focus_near(const char* function, const char* where, const char* parent,
                     const char* class_name, const char* text, WORD id, const char* ctrl_class,
                     bool after) {
    HWND window = look_up(parent, class_name, text, id);
    if (!window) return -1;
    HWND target = after ? grGenGetCtrlAfterCtrl(window, ctrl_class)
                        : grGenGetCtrlBeforeCtrl(window, ctrl_class);
    // A missing control is reported as error 1099, naming the caller and the look-up criteria, and
    // the report's result is returned.
    if (!target)
        return fail_with_report(1099,
                                "%sThere is no \"%s\" control %s window with Parent \"%s\", Class "
                                "\"%s\", Text \"%s\", ID %d",
                                function, printable(ctrl_class), where, printable(parent),
                                printable(class_name), printable(text), id);
    // The result of the focus move is not passed on; once the control is found the result is 0.
    grGenSetFocusToWindow(target);
    return 0;
}

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

HWND grGetRelatedWindow(HWND window, WORD code) {
    switch (code) {
    case REL_FIRST_CHILD: return GetWindow(window, GW_CHILD);
    case REL_FIRST_SIBLING: return GetWindow(window, GW_HWNDFIRST);
    case REL_LAST_SIBLING: return GetWindow(window, GW_HWNDLAST);
    case REL_NEXT_SIBLING: return GetWindow(window, GW_HWNDNEXT);
    case REL_PREV_SIBLING: return GetWindow(window, GW_HWNDPREV);
    case REL_OWNER: return GetWindow(window, GW_OWNER);
    case REL_PARENT: return GetParent(window);
    case REL_LAST_CHILD: {
        HWND child = GetWindow(window, GW_CHILD);
        return child ? GetWindow(child, GW_HWNDLAST) : nullptr;
    }
    // Any other code goes to GetWindow unchanged, as its command.
    default: return GetWindow(window, code);
    }
}

HWND grGetRelatedWindowWithinTask(HWND window, WORD code) {
    // The task is the thread that created the window; zero, as for an invalid handle, gives null.
    const DWORD task = grGetWindowTask(window);
    if (!task) return nullptr;
    HWND related = grGetRelatedWindow(window, code);
    switch (code) {
    case REL_FIRST_SIBLING:
    case REL_NEXT_SIBLING:
    case REL_LAST_SIBLING:
    case REL_PREV_SIBLING: {
        // First and next walk forward, last and previous walk backward. Each starts at the raw
        // relative and returns the nearest visible sibling of the same thread that is not a popup
        // menu.
        const WORD step = (code == REL_FIRST_SIBLING || code == REL_NEXT_SIBLING) ? REL_NEXT_SIBLING
                                                                                  : REL_PREV_SIBLING;
        for (HWND w = related; w; w = grGetRelatedWindow(w, step))
            if (IsWindowVisible(w) && window_class(w) != kPopupMenuClass &&
                grGetWindowTask(w) == task)
                return w;
        return nullptr;
    }
    case REL_FIRST_CHILD:
    case REL_OWNER:
    case REL_PARENT:
    case REL_LAST_CHILD:
        // A single relative is dropped only when it is visible, not a popup menu, and owned by
        // another thread; hidden windows of other threads still pass.
        return related && visible_foreign_window(related, task) ? nullptr : related;
    default:
        // Codes other than the relation codes give null here, unlike in grGetRelatedWindow.
        return nullptr;
    }
}

HWND grGenGetCtrlBeforeCtrl(HWND window, const char* ctrl_class) {
    return sibling_of_class(window, ctrl_class, GW_HWNDPREV, GW_HWNDLAST);
}

HWND grGenGetCtrlAfterCtrl(HWND window, const char* ctrl_class) {
    return sibling_of_class(window, ctrl_class, GW_HWNDNEXT, GW_HWNDFIRST);
}

HWND grGetCtrlBeforeCtrl(const char* parent, const char* class_name, const char* text, WORD id,
                         const char* ctrl_class) {
    HWND window = look_up(parent, class_name, text, id);
    return window ? grGenGetCtrlBeforeCtrl(window, ctrl_class) : nullptr;
}

HWND grGetCtrlAfterCtrl(const char* parent, const char* class_name, const char* text, WORD id,
                        const char* ctrl_class) {
    HWND window = look_up(parent, class_name, text, id);
    return window ? grGenGetCtrlAfterCtrl(window, ctrl_class) : nullptr;
}

short grSetFocusToCtrlBeforeCtrl(const char* parent, const char* class_name, const char* text,
                                 WORD id, const char* ctrl_class) {
    return set_focus_near("grSetFocusToCtrlBeforeCtrl: ", "before the", parent, class_name, text,
                          id, ctrl_class, false);
}

short grSetFocusToCtrlAfterCtrl(const char* parent, const char* class_name, const char* text,
                                WORD id, const char* ctrl_class) {
    return set_focus_near("grSetFocusToCtrlAfterCtrl: ", "after", parent, class_name, text, id,
                          ctrl_class, true);
}

short grGetIndex(HWND window) {
    short index = 0;
    // Counts from zero at the first sibling, so the third sibling gives 2; a window not found
    // among its siblings also gives 0.
    for (HWND w = GetWindow(window, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT), ++index)
        if (w == window) return index;
    return 0;
}

short grGenSetFocusToWindow(HWND window) {
    // Always 0: a plain form has found the window, and a handle gone meanwhile has no focus to give.
    if (!still_exists(window)) return 0;
    // Brings forward the nearest window, starting with the window itself and going up, that
    // FindWindow finds by its own class and text. FindWindow finds only top-level windows, and the
    // text is cut to 1000 characters first.
    for (HWND w = window; w; w = GetParent(w)) {
        const std::string text = window_text(w).substr(0, 1000);
        const std::string class_name = window_class(w);
        if (FindWindow(class_name.c_str(), text.c_str()) == w) {
            SetForegroundWindow(w);
            grSwitchProcess();
            break;
        }
    }
    HWND previous = GetFocus();
    // Nothing changes when the window or one of its children already has the focus.
    if (previous == window) return 0;
    if (previous && IsChild(window, previous)) return 0;
    SetFocus(window);
    // After SetFocus, the posted messages repeat the focus-change notifications, each naming the
    // other window.
    PostMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    grSleep(100);
    PostMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    grSleep(100);
    grSleep(1000);
    return 0;
}

short grSetFocusToWindow(const char* parent, const char* class_name, const char* text, WORD id) {
    HWND window = look_up(parent, class_name, text, id);
    if (!window) return -1;
    return grGenSetFocusToWindow(window);
}

}  // extern "C"
