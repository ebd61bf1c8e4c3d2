// Clipboard text between processes: text one process leaves is pasted by the form's edit in
// another, text the form copies is read here; an open clipboard is one process's at a time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "form_host.h"
#include "ids.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

// A hidden window of the test process, to own what it puts on the clipboard.
class OwnerWindow {
  public:
    OwnerWindow() : hwnd_(CreateWindow("Static", "clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~OwnerWindow() { DestroyWindow(hwnd_); }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

  private:
    HWND hwnd_;
};

HGLOBAL global_text(const char* text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
    GlobalUnlock(memory);
    return memory;
}

bool put_text(const char* text) {
    OwnerWindow owner;
    if (!owner.hwnd() || !OpenClipboard(owner.hwnd())) return false;
    EmptyClipboard();
    HGLOBAL memory = global_text(text);
    bool set = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!set) GlobalFree(memory);
    CloseClipboard();
    return set;
}

std::optional<std::string> read_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(Clipboard, TextCrossesProcessesBothWays) {
    Form form;
    HWND name = form.item(IDC_NAME);
    ASSERT_TRUE(put_text("Grace Hopper"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    SendMessage(name, EM_SETSEL, 0, -1);
    SendMessage(name, WM_PASTE, 0, 0);
    EXPECT_EQ(lists_test::text_of(name), "Grace Hopper");

    SendMessage(name, EM_SETSEL, 6, 12);
    SendMessage(name, WM_COPY, 0, 0);
    EXPECT_EQ(read_text(), std::optional<std::string>("Hopper"));

    // Emptied, the clipboard offers no text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(Clipboard, OneOpenerAtATime) {
    Form form;
    HWND name = form.item(IDC_NAME);
    ASSERT_TRUE(put_text("kept"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The form cannot open it meanwhile: its copy changes nothing.
    SendMessage(name, EM_SETSEL, 0, -1);
    SendMessage(name, WM_COPY, 0, 0);
    CloseClipboard();
    EXPECT_EQ(read_text(), std::optional<std::string>("kept"));
    // Without holding it open, nobody reads it either.
    SetLastError(0);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // Nor change it.
    EXPECT_FALSE(EmptyClipboard());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, memory), nullptr);
    GlobalFree(memory);
    SendMessage(name, WM_COPY, 0, 0);
    EXPECT_EQ(read_text(), std::optional<std::string>(DEMOFORM_NAME_TEXT));
}

// Opened without a window and emptied, the clipboard has no owner: SetClipboardData fails
// (as Win32 documents) and the data stays the caller's. Opened again with a window, it works.
TEST(Clipboard, NoDataWithoutAnOwner) {
    Form form;
    ASSERT_TRUE(put_text("before"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL memory = global_text("ownerless");
    EXPECT_EQ(SetClipboardData(CF_TEXT, memory), nullptr);
    EXPECT_NE(GlobalLock(memory), nullptr) << "a refused handle is still the caller's";
    GlobalUnlock(memory);
    GlobalFree(memory);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(put_text("after"));
    EXPECT_EQ(read_text(), std::optional<std::string>("after"));
}

}  // namespace
