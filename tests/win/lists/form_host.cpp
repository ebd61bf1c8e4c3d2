// The demonstration form under test and the input the tests play to it.
#include "form_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ids.h"
#include "support/absolute_mouse.h"
#include "support/child_process.h"

namespace lists_test {

// The log path is taken from the private desktop before the form starts, because the form receives
// it through its /log argument. The constructor then waits for the frame window, for a "ready "
// line in that log, and finally for the desktop to go idle, so each test starts with nothing
// pending.
Form::Form() : desktop_(std::make_unique<w32test::PrivateDesktop>()) {
    log_ = desktop_->file("form.log").string();
    desktop_->start_app("demoform", {"/log", log_});
    frame_ = desktop_->wait_for_window(DEMOFORM_CLASS, DEMOFORM_TITLE);
    EXPECT_NE(frame_, nullptr) << desktop_->server_log();
    EXPECT_TRUE(desktop_->wait_for_text(log_, "ready "));
    settle();
}

Form::~Form() = default;

void Form::settle() {
    // Runs the desktop's "wait-idle" command with a 10000 timeout; a nonzero exit status fails the
    // test and prints the command's error output.
    auto idle = desktop_->ctl({"wait-idle", "--timeout", "10000"});
    EXPECT_EQ(idle.exit_status, 0) << idle.err;
}

std::string Form::command(int id, int code, const char* name, HWND control) {
    char line[160];
    // The handle is printed as at least eight lowercase hex digits, so a handle of 0x1A2B appears
    // as ctl=00001a2b.
    std::snprintf(line, sizeof line, "WM_COMMAND id=%d code=%d name=%s ctl=%08lx", id, code, name,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(control)));
    return line;
}

std::string Form::scroll(bool vertical, int code, const char* name, int pos, HWND control) {
    char line[160];
    std::snprintf(line, sizeof line, "%s code=%d name=%s pos=%d ctl=%08lx", vertical ? "WM_VSCROLL" : "WM_HSCROLL", code,
                  name, pos, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(control)));
    return line;
}

std::vector<std::string> Form::lines() const {
    std::vector<std::string> out;
    // The whole file is reread on each call, so lines the form has written since the last call are
    // included; a file that cannot be opened gives an empty vector.
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each poll rereads the log and scans from `skip` onward. The index returned counts from the start
// of the file, not from `skip`. If the bounded wait runs out, `found` stays -1.
int Form::wait_line(const std::string& line, int skip) const {
    int found = -1;
    tqtest::wait_until([&] {
        auto all = lines();
        for (int i = skip; i < static_cast<int>(all.size()); ++i)
            if (all[static_cast<std::size_t>(i)] == line) {
                found = i;
                return true;
            }
        return false;
    });
    return found;
}

namespace {

void press_modifier(BYTE vk, bool down) {
    // A zero key code means no modifier, and no event is sent.
    if (vk) keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
}

}  // namespace

void click(HWND hwnd, POINT at, DWORD modifier_vk) {
    ClientToScreen(hwnd, &at);
    // The modifier is held down across both the button press and release, which turns the click
    // into, for example, a shift-click.
    press_modifier(static_cast<BYTE>(modifier_vk), true);
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    press_modifier(static_cast<BYTE>(modifier_vk), false);
}

void double_click(HWND hwnd, POINT at) {
    ClientToScreen(hwnd, &at);
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    // The second press is sent without a move, so it lands on the same point as the first.
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void tap(BYTE vk, BYTE modifier_vk) {
    press_modifier(modifier_vk, true);
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    press_modifier(modifier_vk, false);
}

void click_down_arrow(HWND hwnd) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    int side = GetSystemMetrics(SM_CXVSCROLL);
    // The arrow sits in the bottom right corner, inside the border.
    POINT down{window.right - 1 - side / 2, window.bottom - 1 - side / 2};
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    click(hwnd, {down.x - origin.x, down.y - origin.y});
}

void drag(POINT from, POINT to) {
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, from.x, from.y);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
        w32test::mouse_at(MOUSEEVENTF_MOVE, from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

POINT item_centre(HWND list, int index) {
    RECT r{};
    EXPECT_EQ(SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string text_of(HWND hwnd) {
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

std::string item_text(HWND list, int index, bool combo) {
    LRESULT length = SendMessage(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // The error results are negative, so they are caught here before sizing the buffer.
    if (length < 0) return "<error>";
    // Sized from the length first: the message itself takes no size.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void focus(HWND frame, HWND hwnd) {
    SetForegroundWindow(frame);
    SetFocus(hwnd);
}

}  // namespace lists_test
