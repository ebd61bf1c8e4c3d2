// An application with a menu bar three pop-ups deep, an accelerator and a "Find" dialog from
// its resources, for the menu and dialog tests. It prints one line per command it receives
// ("command ID", "accelerator ID", "syscommand 0xID", "initmenupopup POSITION"), the dialog's
// edit taking the focus ("find focus"), what the dialog was given ("find TEXT case N",
// "dialog result R") and "ready HWND" once its frame is shown.
#include <windows.h>

#include <cstdio>

namespace {

// The edit and check-box IDs are shared with find_proc, and kFindCommand is the Edit menu's Find
// item, whose command opens the dialog.
constexpr int kFindWhat = 100, kMatchCase = 101, kFindCommand = 204;

// The label has no WS_TABSTOP, so the edit is the first tab stop and Tab from it reaches the check
// box.
const W32_DIALOG_ITEM find_items[] = {
    {"Static", "Fi&nd what:", 0xFFFF, SS_LEFT, 6, 8, 44, 10},
    {"Edit", "", kFindWhat, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 52, 6, 100, 12},
    {"Button", "Match &case", kMatchCase, WS_TABSTOP | BS_AUTOCHECKBOX, 6, 24, 80, 12},
    {"Button", "Find Next", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 6, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 160, 24, 50, 14},
};
const W32_DIALOG find_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 216, 44, "Find",
                                find_items, W32_COUNT(find_items)};
// Ctrl+N sends command 101, the same ID as File > New, so the frame tells the two apart only by
// the notification code in the high word.
const ACCEL accelerators[] = {{FVIRTKEY | FCONTROL, 'N', 101}};
const W32_STRING strings[] = {{7, "Menu Test"}};
const W32_RESOURCE resources[] = {
    {RT_DIALOG, "FIND", &find_dialog, 1},
    {RT_ACCELERATOR, MAKEINTRESOURCE(1), accelerators, W32_COUNT(accelerators)},
    {RT_STRING, MAKEINTRESOURCE(1), strings, W32_COUNT(strings)},
};
W32_MODULE_RESOURCES(resources)

INT_PTR CALLBACK find_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    // Answering TRUE lets the dialog manager put the focus on the first tab stop, the edit, which
    // then reports EN_SETFOCUS below.
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == kFindWhat && HIWORD(wp) == EN_SETFOCUS) {
        std::printf("find focus\n");
        std::fflush(stdout);
        return TRUE;
    }
    if (LOWORD(wp) == IDOK) {
        char text[100];
        GetDlgItemText(dialog, kFindWhat, text, sizeof text);
        std::printf("find %s case %u\n", text, IsDlgButtonChecked(dialog, kMatchCase));
        std::fflush(stdout);
        // DialogBox returns 1 for Find Next and 2 for Cancel, and the frame prints that value as
        // the dialog result.
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 2);
        return TRUE;
    }
    return FALSE;
}

// Flushes after each line so a reader of the output sees it at once, not when the buffer fills or
// the process ends.
void say(const char* format, unsigned long value) {
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

// Builds bar > File > Recent > Deeper, and each pop-up goes with the menu it is appended to.
// File's positions run New 0, Open 1, separator 2, Recent 3, separator 4, Exit 5. In Edit, Cut
// starts grayed and Copy and Clear share the mnemonic C.
HMENU build_menu() {
    HMENU deeper = CreatePopupMenu();
    AppendMenu(deeper, MF_STRING, 301, "&Alpha");
    AppendMenu(deeper, MF_STRING, 302, "&Beta");
    AppendMenu(deeper, MF_STRING, 303, "&Gamma");
    HMENU recent = CreatePopupMenu();
    AppendMenu(recent, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), "&Deeper");
    AppendMenu(recent, MF_STRING, 310, "&Old file");
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&New\tCtrl+N");
    AppendMenu(file, MF_STRING, 102, "&Open...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 109, "E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING | MF_GRAYED | MF_CHECKED, 201, "Cu&t");
    AppendMenu(edit, MF_STRING, 202, "&Copy");
    AppendMenu(edit, MF_STRING, 203, "&Clear");
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING, kFindCommand, "&Find...");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        // An accelerator arrives with 1 in the high word, a menu choice with 0.
        say(HIWORD(wp) == 1 ? "accelerator %lu" : "command %lu", LOWORD(wp));
        if (LOWORD(wp) == kFindCommand)
            say("dialog result %lu", static_cast<unsigned long>(DialogBox(nullptr, "find", hwnd, find_proc)));
        return 0;
    case WM_SYSCOMMAND:
        // SC_KEYMENU, the Alt-key entry into the menu, is not printed; the low four bits of wp are
        // masked off before comparing.
        if ((wp & 0xFFF0) != SC_KEYMENU) say("syscommand 0x%lx", static_cast<unsigned long>(wp));
        if ((wp & 0xFFF0) == SC_CLOSE) return 0;  // the test ends it
        return DefWindowProc(hwnd, msg, wp, lp);
    // The low word of lp is the pop-up's position in the menu that holds it.
    case WM_INITMENUPOPUP: say("initmenupopup %lu", LOWORD(lp)); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

int main() {
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "MenuTestFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    if (!RegisterClass(&wc)) return 1;
    char title[32];
    // The title is 9 characters, so any other length means the string was missing or cut.
    if (LoadString(nullptr, 7, title, sizeof title) != 9) return 1;
    HWND frame = CreateWindow("MenuTestFrame", title, WS_OVERLAPPEDWINDOW, 30, 30, 360, 240, nullptr,
                              build_menu(), nullptr, nullptr);
    if (!frame) return 1;
    ShowWindow(frame, SW_SHOWNORMAL);
    UpdateWindow(frame);
    say("ready %08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)));
    HACCEL keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(1));
    if (!keys) return 1;
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        // A key that the table turns into WM_COMMAND must not also be translated and dispatched.
        if (TranslateAccelerator(frame, keys, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}
