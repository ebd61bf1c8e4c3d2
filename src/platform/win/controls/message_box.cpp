// MessageBox: a "#32770" window built at run time with the text, an icon and the buttons
// of the type, modal over its owner's top-level window. Its own message loop keeps serving
// (so another process can read the box and dismiss it) until a button, Enter, Esc, a
// mnemonic or a WM_COMMAND from any process ends it.
#include "platform/win/client/core/messaging.h"
#include "platform/win/controls/dialog_class.h"
#include "platform/win/controls/message_box_layout.h"
#include "platform/win/controls/notify.h"

#include <cctype>
#include <string>
#include <vector>

namespace w32::controls {

namespace {

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;
constexpr int kTextCellWidth = 7;

struct BoxRun {
    BoxContents contents;
    bool done = false;
    int result = 0;

    bool has_button(int id) const {
        for (auto& b : contents.buttons)
            if (b.id == id) return true;
        return false;
    }
    int default_id() const { return contents.buttons[contents.default_index].id; }
};

void finish(HWND box, BoxRun& run, int id) {
    if (run.done) return;
    run.done = true;
    run.result = id;
    // A message sent from elsewhere ends the box while its loop waits in GetMessage.
    PostMessage(box, WM_NULL, 0, 0);
}

INT_PTR CALLBACK box_dialog_proc(HWND box, UINT msg, WPARAM wp, LPARAM) {
    auto* run = reinterpret_cast<BoxRun*>(GetWindowLongPtr(box, DWLP_USER));
    if (!run) return FALSE;
    switch (msg) {
    case WM_COMMAND: {
        if (HIWORD(wp) != BN_CLICKED) return TRUE;
        int id = LOWORD(wp);
        if (run->has_button(id)) finish(box, *run, id);
        else if (id == IDCANCEL && run->contents.close_result)
            finish(box, *run, *run->contents.close_result);
        return TRUE;
    }
    case WM_CLOSE:
        if (run->contents.close_result) finish(box, *run, *run->contents.close_result);
        return TRUE;
    case WM_DESTROY:
        // Destroyed from outside the loop (its owner or desktop going away): no answer was
        // chosen. The box is gone, so the loop is woken through its thread.
        if (!run->done) {
            run->done = true;
            run->result = run->contents.close_result.value_or(0);
            PostMessage(nullptr, WM_NULL, 0, 0);
        }
        return FALSE;
    default: return FALSE;
    }
}

LPCSTR icon_for(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

HWND add_child(HWND box, const char* cls, const char* text, DWORD style, const RECT& r, int id) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, box,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

// Sizes the box around the client area the layout needs and centres it on the screen.
void size_and_centre(HWND box, SIZE client) {
    RECT outer{}, inner{};
    GetWindowRect(box, &outer);
    GetClientRect(box, &inner);
    int width = client.cx + (outer.right - outer.left) - (inner.right - inner.left);
    int height = client.cy + (outer.bottom - outer.top) - (inner.bottom - inner.top);
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(box, x, y, width, height, FALSE);
}

// The hidden box with all its children; its default button gets the focus once shown.
HWND build_box(HWND owner, const char* text, const char* caption, UINT type, BoxRun& run) {
    DWORD exstyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    HWND box = CreateWindowEx(exstyle, "#32770", caption, style, 0, 0, 100, 100, owner, nullptr,
                              nullptr, nullptr);
    if (!box) return nullptr;
    SetWindowLongPtr(box, DWLP_USER, reinterpret_cast<LONG_PTR>(&run));
    SetWindowLongPtr(box, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&box_dialog_proc));

    LPCSTR icon = icon_for(type);
    std::size_t columns = static_cast<std::size_t>(GetSystemMetrics(SM_CXSCREEN) * 3 / 4 / kTextCellWidth);
    BoxLayout layout = lay_out_box(wrap_text(text, columns), run.contents.buttons.size(), icon != nullptr);
    size_and_centre(box, layout.client);

    if (icon) {
        HWND picture = add_child(box, "Static", nullptr, SS_ICON, layout.icon, kIconId);
        SendMessage(picture, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, icon)), 0);
    }
    add_child(box, "Static", text, SS_LEFT | SS_NOPREFIX | WS_GROUP, layout.text, kTextId);
    for (std::size_t i = 0; i < run.contents.buttons.size(); ++i) {
        const BoxButton& b = run.contents.buttons[i];
        DWORD button_style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                             (i == run.contents.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        add_child(box, "Button", b.text, button_style, layout.buttons[i], b.id);
    }
    SendMessage(box, DM_SETDEFID, static_cast<WPARAM>(run.default_id()), 0);
    return box;
}

// ---- keyboard inside the box ------------------------------------------------------------

std::vector<HWND> buttons_of(HWND box) {
    std::vector<HWND> buttons;
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) buttons.push_back(h);
    return buttons;
}

int mnemonic_of(HWND button) {
    char text[64] = {};
    GetWindowText(button, text, sizeof text);
    for (const char* p = text; *p && p[1]; ++p) {
        if (*p != '&') continue;
        if (p[1] != '&') return std::tolower(static_cast<unsigned char>(p[1]));
        ++p;
    }
    return -1;
}

void move_focus(HWND box, int step) {
    auto buttons = buttons_of(box);
    if (buttons.empty()) return;
    auto n = static_cast<int>(buttons.size());
    HWND focus = GetFocus();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (buttons[static_cast<std::size_t>(i)] == focus) at = i;
    int next = at < 0 ? 0 : ((at + step) % n + n) % n;
    SetFocus(buttons[static_cast<std::size_t>(next)]);
}

void command(HWND box, int id) {
    SendMessage(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// Enter chooses the focused push button, else the default one.
void choose_default(HWND box) {
    HWND focus = GetFocus();
    constexpr LRESULT push = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
    if (focus && IsChild(box, focus) && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & push)) {
        command(box, GetDlgCtrlID(focus));
        return;
    }
    LRESULT def = SendMessage(box, DM_GETDEFID, 0, 0);
    command(box, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// The keys the box takes for itself before the message is translated and dispatched.
bool box_key(HWND box, const MSG& m) {
    if (!m.hwnd || (m.hwnd != box && !IsChild(box, m.hwnd))) return false;
    if (m.message == WM_KEYDOWN) {
        switch (m.wParam) {
        case VK_RETURN: choose_default(box); return true;
        case VK_ESCAPE: command(box, IDCANCEL); return true;
        case VK_TAB: move_focus(box, GetKeyState(VK_SHIFT) < 0 ? -1 : 1); return true;
        case VK_LEFT:
        case VK_UP: move_focus(box, -1); return true;
        case VK_RIGHT:
        case VK_DOWN: move_focus(box, 1); return true;
        default: return false;
        }
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        int wanted = std::tolower(static_cast<unsigned char>(m.wParam));
        for (HWND b : buttons_of(box))
            if (mnemonic_of(b) == wanted) {
                SendMessage(b, BM_CLICK, 0, 0);
                return true;
            }
    }
    return false;
}

void run_loop(HWND box, BoxRun& run) {
    MSG m{};
    while (!run.done) {
        BOOL got = GetMessage(&m, nullptr, 0, 0);
        if (got == 0) {
            // The application's own loop must still see the quit.
            PostQuitMessage(static_cast<int>(m.wParam));
            finish(box, run, run.contents.close_result.value_or(run.default_id()));
            break;
        }
        if (got < 0) {
            run.done = true;
            run.result = 0;
            break;
        }
        if (box_key(box, m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Windows disabled while the box runs: its owner, or with MB_TASKMODAL and no owner every
// top-level window of the thread.
class DisabledWindows {
  public:
    DisabledWindows(HWND owner, bool whole_thread) {
        if (owner) {
            disable(owner);
        } else if (whole_thread) {
            EnumWindows(+[](HWND h, LPARAM self) -> BOOL {
                if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() && IsWindowVisible(h))
                    reinterpret_cast<DisabledWindows*>(self)->disable(h);
                return TRUE;
            }, reinterpret_cast<LPARAM>(this));
        }
    }
    ~DisabledWindows() {
        for (HWND h : windows_) EnableWindow(h, TRUE);
    }
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

  private:
    void disable(HWND h) {
        if (!IsWindowEnabled(h)) return;
        EnableWindow(h, FALSE);
        windows_.push_back(h);
    }
    std::vector<HWND> windows_;
};

int run_message_box(HWND owner, const char* text, const char* caption, UINT type) {
    auto contents = box_contents(type);
    if (!contents) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND owner_top = owner && IsWindow(owner) ? top_level_of(owner) : nullptr;
    BoxRun run{*contents};
    HWND box = build_box(owner_top, text, caption, type, run);
    if (!box) return 0;
    {
        DisabledWindows disabled(owner_top, (type & MB_MODEMASK) == MB_TASKMODAL);
        ShowWindow(box, SW_SHOWNORMAL);
        if (type & MB_SETFOREGROUND) SetForegroundWindow(box);
        if (HWND def = GetDlgItem(box, run.default_id())) SetFocus(def);
        w32::client::record_message_box(box, caption, text);
        run_loop(box, run);
        // The owner is enabled again before the box goes, so that it can take the activation.
    }
    DestroyWindow(box);
    MSG leftover;
    while (PeekMessage(&leftover, box, WM_NULL, WM_NULL, PM_REMOVE)) {
    }
    return run.result;
}

}  // namespace

}  // namespace w32::controls

extern "C" int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return w32::controls::run_message_box(owner, text ? text : "", caption ? caption : "", type);
}
