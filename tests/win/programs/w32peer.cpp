// A small application for the desktop tests: one top-level window that logs what it
// receives and answers a few messages, so that tests can check routing across processes.
// Usage: w32peer CLASS TITLE LOG [dblclk | section NAME | edit | unterminated | outlive]
//   edit          an Edit child (ID 100) fills the window
//   unterminated  WM_GETTEXT fills the whole buffer and leaves out the terminator
//   outlive       after its loop ends, logs what three more GetMessage calls return
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

FILE* log_file = nullptr;
std::string wake_file;  // WM_USER + 11 sleeps until this file exists
bool unterminated = false;
unsigned long counted = 0;

void note(const char* format, unsigned long a, unsigned long b = 0) {
    if (!log_file) return;
    std::fprintf(log_file, format, a, b);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

const char* key_name(UINT m) {
    switch (m) {
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case WM_SYSCHAR: return "SYSCHAR";
    default: return nullptr;
    }
}

LRESULT CALLBACK peer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (const char* name = key_name(msg)) {
        char line[64];
        std::snprintf(line, sizeof line, "%s 0x%%02lx", name);
        note(line, static_cast<unsigned long>(wp));
        // F9 makes it wait in a send to the peer titled "Sleeper" (which sleeps on WM_USER + 11).
        if (msg == WM_KEYDOWN && wp == VK_F9)
            if (HWND sleeper = FindWindow(nullptr, "Sleeper")) SendMessage(sleeper, WM_USER + 11, 0, 0);
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    switch (msg) {
    case WM_LBUTTONDOWN: note("LBUTTONDOWN %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONUP: note("LBUTTONUP %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONDBLCLK: note("LBUTTONDBLCLK %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
        note(msg == WM_NCLBUTTONDOWN ? "NCLBUTTONDOWN %lu" : msg == WM_NCLBUTTONUP ? "NCLBUTTONUP %lu" : "NCLBUTTONDBLCLK %lu",
             static_cast<unsigned long>(wp));
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_SETFOCUS: note("SETFOCUS", 0); return 0;
    case WM_SYSCOMMAND:
        note("SYSCOMMAND 0x%lx 0x%lx", static_cast<unsigned long>(wp), static_cast<unsigned long>(lp));
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_KILLFOCUS: note("KILLFOCUS", 0); return 0;
    case WM_USER + 1: {
        // Sends back to the caller while the caller still waits for this answer.
        LRESULT r = SendMessage(reinterpret_cast<HWND>(wp), WM_USER + 2, 0, 0);
        return r + 1;
    }
    case WM_USER + 9: PostQuitMessage(0); return 0;
    case WM_USER + 11:
        // Sleeps, taking no message, until the test makes the wake file (at most 60 s).
        note("sleeping", 0);
        for (int i = 0; i < 6000 && access(wake_file.c_str(), F_OK) != 0; ++i) usleep(10 * 1000);
        note("awake", 0);
        return 0;
    case WM_USER + 14:
        // Busy with requests of its own, serving no message, until the wake file exists (at
        // most 60 s): as a thread still starting up or working looks to the desktop.
        note("busy", 0);
        for (int i = 0; i < 6000 && access(wake_file.c_str(), F_OK) != 0; ++i) {
            GetForegroundWindow();
            note("asked %lu", static_cast<unsigned long>(i));
            usleep(10 * 1000);
        }
        note("rested", 0);
        return 0;
    case WM_USER + 15:
        // Focuses its own window, as a late WM_ACTIVATE does in DefWindowProc.
        SetFocus(hwnd);
        note("focused itself", 0);
        return 0;
    case WM_USER + 12: ++counted; return 0;
    case WM_USER + 13: note("counted %lu", counted); return 0;
    case WM_GETTEXT:
        if (unterminated && wp > 0) {
            std::memset(reinterpret_cast<char*>(lp), 'x', wp);
            return static_cast<LRESULT>(wp);
        }
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_USER + 10:
        // Hangs: takes no message for a minute (the desktop ends it first).
        note("hanging", 0);
        for (int i = 0; i < 600; ++i) usleep(100 * 1000);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: w32peer CLASS TITLE LOG [dblclk]\n");
        return 2;
    }
    log_file = std::fopen(argv[3], "a");
    wake_file = std::string(argv[3]) + ".wake";
    std::string mode = argc > 4 ? argv[4] : "";
    unterminated = mode == "unterminated";
    WNDCLASS wc{};
    wc.style = (argc > 4 && std::strcmp(argv[4], "dblclk") == 0) ? CS_DBLCLKS : 0;
    wc.lpfnWndProc = peer_proc;
    wc.lpszClassName = argv[1];
    if (!RegisterClass(&wc)) return 1;
    HWND hwnd = CreateWindow(argv[1], argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return 1;
    // Holds a named section for as long as it lives.
    if (argc > 5 && std::strcmp(argv[4], "section") == 0) {
        HANDLE section = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, argv[5]);
        if (!section || !MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) return 1;
    }
    if (mode == "edit") {
        RECT client;
        GetClientRect(hwnd, &client);
        if (!CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, client.right, client.bottom,
                          hwnd, reinterpret_cast<HMENU>(100), nullptr, nullptr))
            return 1;
    }
    note("ready %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    MSG msg;
    BOOL got;
    while ((got = GetMessage(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (mode == "outlive") {
        BOOL later[3];
        for (BOOL& l : later) l = GetMessage(&msg, nullptr, 0, 0);
        std::fprintf(log_file, "ended %d then %d %d %d\n", got, later[0], later[1], later[2]);
        std::fflush(log_file);
    }
    return 0;
}
