// A small application for the desktop tests: one top-level window that logs what it
// receives and answers a few messages, so that tests can check routing across processes.
// Usage: w32peer CLASS TITLE LOG [dblclk | section NAME]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

FILE* log_file = nullptr;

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
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    switch (msg) {
    case WM_LBUTTONDOWN: note("LBUTTONDOWN %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONUP: note("LBUTTONUP %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONDBLCLK: note("LBUTTONDBLCLK %lu %lu", LOWORD(lp), HIWORD(lp)); return 0;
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
    note("ready %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
