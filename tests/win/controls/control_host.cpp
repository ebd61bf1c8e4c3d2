// The control tests' desktop, parent window, pumping and input.
#include "control_host.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/absolute_mouse.h"
#include "support/child_process.h"

namespace controls_test {

namespace {

// A function-local static holds the one desktop pointer of the process. desktop() and the
// environment's TearDown reach the same pointer, which stays empty until desktop() first fills it.
std::unique_ptr<w32test::PrivateDesktop>& desktop_slot() {
    static std::unique_ptr<w32test::PrivateDesktop> slot;
    return slot;
}

// Ends the shared desktop once every test has run.
class DesktopEnvironment : public ::testing::Environment {
  public:
    // Destroys the desktop after the last test has run.
    void TearDown() override { desktop_slot().reset(); }
};

// Registering during static initialisation means every test binary that links this file gets the
// teardown. gtest takes ownership of the environment object.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

constexpr const char* kParentClass = "ControlsTestParent";

// registered becomes true only after RegisterClass succeeds. After a failure, the next
// ParentWindow tries again. The window procedure always comes from the caller.
void register_parent_class(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kParentClass;
    registered = RegisterClass(&wc) != 0;
}

}  // namespace

// Creates the desktop on first use. ParentWindow calls this before it creates any window.
w32test::PrivateDesktop& desktop() {
    auto& slot = desktop_slot();
    if (!slot) slot = std::make_unique<w32test::PrivateDesktop>();
    return *slot;
}

ParentWindow::ParentWindow() {
    desktop();
    register_parent_class(&ParentWindow::proc);
    // this travels as the creation parameter. proc stores it in GWLP_USERDATA at WM_NCCREATE, so
    // WM_COMMAND finds the object from then on.
    hwnd_ = CreateWindowEx(0, kParentClass, "controls test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           20, 20, 400, 300, nullptr, nullptr, nullptr, this);
    // As the foreground window, it can take keyboard focus and the hardware input the tests
    // inject.
    if (hwnd_) SetForegroundWindow(hwnd_);
}

ParentWindow::~ParentWindow() {
    if (hwnd_) {
        // With the user data cleared, notifications sent while the children are destroyed find no
        // object and are not recorded.
        SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    // Dispatches whatever is still queued, such as injected input, so the next test does not
    // receive it.
    pump();
}

HWND ParentWindow::add(const char* cls, const char* text, DWORD style, int id, int x, int y,
                       int width, int height) {
    // For a child window, the HMENU slot carries the control id, which returns in WM_COMMAND as
    // LOWORD(wp).
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

std::vector<int> ParentWindow::codes_from(HWND control) const {
    std::vector<int> codes;
    // Filters by sender handle and keeps the notifications in the order they arrived.
    for (auto& n : received_)
        if (n.from == control) codes.push_back(n.code);
    return codes;
}

LRESULT CALLBACK ParentWindow::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ParentWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // Only control notifications carry a window handle in lp. Menu and accelerator commands (lp =
    // 0) fall through to DefWindowProc.
    if (msg == WM_COMMAND && self && lp) {
        auto from = reinterpret_cast<HWND>(lp);
        // Sixteen characters hold "Button". Only buttons are asked BM_GETCHECK; other classes
        // record a check of 0.
        char cls[16] = {};
        GetClassName(from, cls, sizeof cls);
        LRESULT check = std::string(cls) == "Button" ? SendMessage(from, BM_GETCHECK, 0, 0) : 0;
        self->received_.push_back({LOWORD(wp), HIWORD(wp), from, check});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

void pump() {
    MSG m;
    // Handles messages for every window of the thread, and returns as soon as the queue is empty
    // instead of waiting.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return tqtest::wait_until(
        [&] {
            // Pumping before each check lets injected input be dispatched before done() looks at
            // its result.
            pump();
            return done();
        },
        limit);
}

// Injects the key into the input queue with scan code 0, like a key on a real keyboard.
void key_down(BYTE vk) { keybd_event(vk, 0, 0, 0); }
void key_up(BYTE vk) { keybd_event(vk, 0, KEYEVENTF_KEYUP, 0); }
void tap(BYTE vk) {
    key_down(vk);
    key_up(vk);
}

void click_screen(POINT at) {
    // The move and the press go into one event at the absolute point. The release has no movement,
    // so it lands at the same point.
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

POINT centre_of(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // GetWindowRect gives screen coordinates, halved by integer division. For example, left 40 and
    // right 140 give x = 90.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string text_of(HWND hwnd) {
    char text[512] = {};
    // Text longer than 511 characters comes back cut short.
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

std::pair<DWORD, DWORD> selection_of(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

}  // namespace controls_test
