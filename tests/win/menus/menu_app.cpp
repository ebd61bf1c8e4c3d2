// An application with a menu bar three pop-ups deep, for the menu-loop tests. It prints one
// line per menu message it receives ("command ID", "syscommand 0xID", "initmenupopup
// POSITION", "menuchar C") and "ready HWND" once its frame is shown.
#include <windows.h>

#include <cstdio>

namespace {

void say(const char* format, unsigned long value) {
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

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
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: say("command %lu", LOWORD(wp)); return 0;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) != SC_KEYMENU) say("syscommand 0x%lx", static_cast<unsigned long>(wp));
        if ((wp & 0xFFF0) == SC_CLOSE) return 0;  // the test ends it
        return DefWindowProc(hwnd, msg, wp, lp);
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
    HWND frame = CreateWindow("MenuTestFrame", "Menu Test", WS_OVERLAPPEDWINDOW, 30, 30, 360, 240, nullptr,
                              build_menu(), nullptr, nullptr);
    if (!frame) return 1;
    ShowWindow(frame, SW_SHOWNORMAL);
    UpdateWindow(frame);
    say("ready %08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)));
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}
