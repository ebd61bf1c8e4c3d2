// What the control tests share: one private desktop for the test process, a parent window
// on it that records the WM_COMMAND notifications its controls send (with the check state
// the control reports at that moment), message pumping with a bound, and hardware input.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/private_desktop.h"

namespace controls_test {

// Started on first use, ended when the test program ends. A process keeps one desktop:
// its threads connect once.
w32test::PrivateDesktop& desktop();

struct Notification {
    int id = 0;
    int code = 0;
    HWND from = nullptr;
    LRESULT check = 0;  // BM_GETCHECK of a button, when a button notified
};

class ParentWindow {
  public:
    ParentWindow();
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // A visible child control at (x, y) of the client area.
    HWND add(const char* cls, const char* text, DWORD style, int id, int x = 10, int y = 10,
             int width = 160, int height = 24);

    const std::vector<Notification>& received() const { return received_; }
    // The notification codes one control sent, in order.
    std::vector<int> codes_from(HWND control) const;
    void forget() { received_.clear(); }

  private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
    std::vector<Notification> received_;
};

// Dispatches whatever this thread has queued.
void pump();
// Pumps until `done` holds; false when `limit` passed first.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Hardware input through the desktop's input queue.
void key_down(BYTE vk);
void key_up(BYTE vk);
void tap(BYTE vk);
// A left click at a point of the screen.
void click_screen(POINT at);
// The centre of a window, in screen coordinates.
POINT centre_of(HWND hwnd);

std::string text_of(HWND hwnd);
// EM_GETSEL as {start, end}.
std::pair<DWORD, DWORD> selection_of(HWND edit);

}  // namespace controls_test
