// The demonstration form on a private desktop of its own, driven from the test process:
// its controls by ID, hardware clicks and keys, and bounded waits for the lines its log
// gets (one per notification and scroll message).
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/private_desktop.h"

namespace lists_test {

class Form {
  public:
    Form();
    ~Form();

    w32test::PrivateDesktop& desktop() { return *desktop_; }
    HWND frame() const { return frame_; }
    HWND item(int id) const { return GetDlgItem(frame_, id); }
    const std::string& log_path() const { return log_; }

    // The log line a notification gives, as ids.h spells it.
    static std::string command(int id, int code, const char* name, HWND control);
    static std::string scroll(bool vertical, int code, const char* name, int pos, HWND control);
    // Waits (bounded) until the log holds `line` after the first `skip` lines; the index of
    // the line found, or -1.
    int wait_line(const std::string& line, int skip = 0) const;
    std::vector<std::string> lines() const;
    // Waits until the desktop has nothing left to deliver or paint.
    void settle();

  private:
    std::unique_ptr<w32test::PrivateDesktop> desktop_;
    std::string log_;
    HWND frame_ = nullptr;
};

// Hardware input: a left click (or double click) at a point of `hwnd`'s client area, keys.
void click(HWND hwnd, POINT client, DWORD modifiers_vk = 0);
void double_click(HWND hwnd, POINT client);
void tap(BYTE vk, BYTE modifier_vk = 0);
// A click on the down arrow of the window's own vertical scroll bar (non-client).
void click_down_arrow(HWND hwnd);
// A left-button drag between two screen points, through a few points between them.
void drag(POINT from, POINT to);
// The centre of item `index` of a list box, in its client coordinates (LB_GETITEMRECT).
POINT item_centre(HWND list, int index);
std::string text_of(HWND hwnd);
std::string item_text(HWND list, int index, bool combo = false);
// Gives the focus to `hwnd` (a window of the form) with its frame in the foreground.
void focus(HWND frame, HWND hwnd);

}  // namespace lists_test
