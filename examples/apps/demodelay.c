/* demodelay: a program that is slow to show its frame ("/delay MS"), ends by itself
 * ("/exit MS", both counted from the start) or on command 100, and stops answering for
 * good on command 101, for tests of start-up waits and of robustness against a hung
 * application. */
#include <windows.h>

#include "app_log.h"
#include "ids.h"

enum { kExitTimer = 1 };

static LRESULT CALLBACK delay_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    app_log_common(message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_DELAY_EXIT) {
            DestroyWindow(hwnd);
        } else if (LOWORD(wParam) == IDM_DELAY_HANG) {
            app_log("hang");
            /* Never returns and never looks at its queue again. */
            for (;;) Sleep(1000);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kExitTimer) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd_line, int show) {
    (void)previous;
    app_start(cmd_line);
    const DWORD start = GetTickCount();
    const int delay_ms = app_option_int(cmd_line, "delay", 0);
    const int exit_ms = app_option_int(cmd_line, "exit", -1);

    WNDCLASS wc = {0};
    wc.lpfnWndProc = delay_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = DEMODELAY_CLASS;
    if (!RegisterClass(&wc)) return app_exit(1);

    /* The slow start is the point of the program: nothing exists until it is over. */
    if (exit_ms >= 0 && exit_ms <= delay_ms) {
        Sleep((DWORD)exit_ms);
        return app_exit(0);
    }
    Sleep((DWORD)delay_ms);
    HWND frame = CreateWindow(DEMODELAY_CLASS, DEMODELAY_TITLE, WS_OVERLAPPEDWINDOW, 60, 60,
                              300, 150, NULL, NULL, instance, NULL);
    if (!frame) return app_exit(1);
    if (exit_ms >= 0) {
        DWORD elapsed = GetTickCount() - start;
        DWORD left = (DWORD)exit_ms > elapsed ? (DWORD)exit_ms - elapsed : 1;
        SetTimer(frame, kExitTimer, left, NULL);
    }
    ShowWindow(frame, show);
    app_log("ready %08lx", app_handle(frame));
    return app_message_loop();
}
