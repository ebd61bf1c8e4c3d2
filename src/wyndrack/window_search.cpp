/*
 * Finds windows by parent text, class, text, dialog ID and state mask, and offers these look-ups
 * to C callers. A waiting look-up repeats an attempt once a second until the library's time-out
 * passes. Each attempt first checks the direct children of the frame around the focus, then
 * searches the whole desktop depth first. Null or empty criteria, and an ID or mask of 0, match
 * anything. The waiting forms report error 1100 when nothing appears; the exists forms try once
 * and report nothing.
 */
#include "wyndrack/window_search.h"

#include <string>

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/reporting.h"
#include "wyndrack/window_facts.h"

namespace wr {
namespace {

constexpr short kErrorNoWindow = 1100;
constexpr short kErrorNoFrame = 1091;
constexpr DWORD kRetryMs = 1000;

bool mask_matches(HWND window, WORD mask) {
    // Every bit of the mask must be set in the window's state; a mask of 0 matches any state.
    return mask == 0 || (window_state(window) & mask) == mask;
}

// Class, then text, then ID, then state, each only when given.
bool own_criteria_match(HWND window, const WindowIdent& ident) {
    if (given(ident.class_name) && window_class(window) != ident.class_name) return false;
    // Texts are compared whole and case-sensitively: a window titled "Save As" does not match
    // "Save".
    if (given(ident.text) && window_text(window) != ident.text) return false;
    if (ident.id != 0 && static_cast<WORD>(GetDlgCtrlID(window)) != ident.id) return false;
    return mask_matches(window, ident.mask);
}

// Any ancestor with a non-empty text equal to `parent`; a window without a parent meets
// the criterion untested.
bool has_parent_text(HWND window, const char* parent) {
    HWND up = GetParent(window);
    // A top-level window passes without the parent text being checked.
    if (!up) return true;
    for (; up; up = GetParent(up)) {
        std::string text = window_text(up);
        // Ancestors with empty text are skipped; any ancestor whose text equals parent matches,
        // not only the nearest.
        if (!text.empty() && text == parent) return true;
    }
    return false;
}

bool matches_globally(HWND window, const WindowIdent& ident) {
    if (!own_criteria_match(window, ident)) return false;
    return !given(ident.parent) || has_parent_text(window, ident.parent);
}

// Tries `attempt` until it finds a window, once a second; the deadline is checked after
// each attempt.
template <class Attempt>
HWND retry_within_timeout(Attempt attempt) {
    const DWORD start = GetTickCount();
    const DWORD limit = library().timeout_ms;
    for (;;) {
        if (HWND found = attempt()) return found;
        // With a 2000 ms limit and instant attempts, the tries fall at about 0, 1000, 2000 and
        // 3000 ms, since 2000 ms elapsed is not yet past the limit.
        if (GetTickCount() - start > limit) return nullptr;
        grSleep(kRetryMs);
    }
}

HWND search_from(HWND first, const WindowIdent& ident) {
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (matches_globally(w, ident)) return w;
        // Depth first: a window is tested before its children, and its whole subtree before its
        // next sibling.
        if (HWND found = search_from(GetWindow(w, GW_CHILD), ident)) return found;
    }
    return nullptr;
}

// The frame whose children the focus-frame search walks.
HWND focus_frame(HWND focus, const char* parent) {
    // With no parent text, the frame is the foreground window, and getting it itself waits up to
    // the time-out.
    if (!given(parent)) return grGetActiveWindow();
    if (window_text(focus) == parent) return focus;
    for (HWND up = GetParent(focus); up; up = GetParent(up)) {
        std::string text = window_text(up);
        if (text.empty()) continue;
        // Only the nearest ancestor with non-empty text decides: a match gives that ancestor, any
        // other text gives null.
        return text == parent ? up : nullptr;
    }
    return nullptr;
}

}  // namespace

HWND focus_frame_search(const WindowIdent& ident) {
    HWND focus = grQueryFocus();
    // The focus comes from the library's tracking; a stale handle gives no focus-frame result
    // rather than an error.
    if (!focus || !IsWindow(focus)) return nullptr;
    HWND frame = focus_frame(focus, ident.parent);
    if (!frame) return nullptr;
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (own_criteria_match(child, ident)) return child;
    return nullptr;
}

HWND global_search(HWND root, const WindowIdent& ident) {
    // That class name, with neither parent nor text, gives the desktop window itself.
    if (ident.class_name && std::string(ident.class_name) == "#32769" && !ident.parent &&
        !ident.text)
        return GetDesktopWindow();
    // Only null pointers count here: an empty string skips this shortcut, and later, as a
    // wildcard, it matches the first window searched.
    if (!ident.parent && !ident.class_name && !ident.text && ident.id == 0 && ident.mask == 0)
        return grQueryFocus();
    // The root itself is never tested, only its descendants.
    HWND first = root ? GetWindow(root, GW_CHILD) : GetWindow(GetDesktopWindow(), GW_CHILD);
    return search_from(first, ident);
}

HWND wait_for_window(const WindowIdent& ident) {
    HWND found = retry_within_timeout([&] {
        HWND in_frame = focus_frame_search(ident);
        return in_frame ? in_frame : global_search(nullptr, ident);
    });
    if (found) return found;
    fail_with_report(kErrorNoWindow,
                     "There is no window with parent \"%s\", class \"%s\", text \"%s\", and ID %d",
                     printable(ident.parent), printable(ident.class_name), printable(ident.text),
                     ident.id);
    return nullptr;
}

bool still_exists(HWND window) {
    if (window && IsWindow(window)) return true;
    fail_with_report(kErrorNoWindow, "Window %08lx no longer exists",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
    return false;
}

}  // namespace wr

using namespace wr;

extern "C" {

HWND grGetWindow(const char* parent, const char* class_name, const char* text, WORD id) {
    return look_up(parent, class_name, text, id);
}

HWND grFindWindow(const char* parent, const char* class_name, const char* text, WORD id,
                  WORD state) {
    return wait_for_window({parent, class_name, text, id, state});
}

short grWindowExists(const char* parent, const char* class_name, const char* text, WORD id,
                     WORD state) {
    grSwitchProcess();
    const WindowIdent ident{parent, class_name, text, id, state};
    // Makes one attempt with each search, with no waiting and no report.
    return focus_frame_search(ident) || global_search(nullptr, ident) ? 1 : 0;
}

short grCtrlExists(const char* parent, const char* class_name, const char* text, WORD id) {
    return grWindowExists(parent, class_name, text, id, VISIBLE_S);
}

HWND grGetChildWindow(HWND parent, const char* class_name, const char* text, WORD id, WORD state) {
    const WindowIdent ident{nullptr, class_name, text, id, state};
    // Only the child's own criteria are checked, within the parent's subtree, retried up to the
    // time-out.
    if (HWND found = retry_within_timeout([&] { return global_search(parent, ident); }))
        return found;
    fail_with_report(kErrorNoWindow, "There is no child window with class \"%s\", text \"%s\", and ID %d",
                     printable(class_name), printable(text), id);
    return nullptr;
}

short grChildWindowExists(HWND parent, const char* class_name, const char* text, WORD id,
                          WORD state) {
    return global_search(parent, {nullptr, class_name, text, id, state}) ? 1 : 0;
}

short grWaitForNewFrame(const char* text) {
    const WindowIdent ident{nullptr, nullptr, text, 0, VISIBLE_S};
    if (retry_within_timeout([&] { return global_search(nullptr, ident); })) return 0;
    return fail_with_report(kErrorNoFrame, "grWaitForNewFrame timed out before frame window \"%s\" appeared.",
                            printable(text));
}

short grActivateApp(const char* text) {
    if (grWaitForNewFrame(text) != 0) return -1;
    // FindWindow looks only at top-level windows by title, so a deeper match is not brought
    // forward, and 0 is still returned.
    if (HWND frame = FindWindow(nullptr, text)) SetForegroundWindow(frame);
    grSwitchProcess();
    return 0;
}

short grStartApp(const char* command_line) {
    const UINT result = WinExec(command_line ? command_line : "", SW_SHOWNORMAL);
    // WinExec returns a value above 31 on success; lower values are its error codes, reported as
    // error 1101.
    if (result >= 32) {
        grSleep(2000);
        return 0;
    }
    return fail_with_report(1101, "Error %d starting \"%s\"", static_cast<int>(result),
                            printable(command_line));
}

}  // extern "C"
