/* An ordinary Win32 program, built against the installed desktop layer: it makes a window,
 * finds it again by class and title, and says what it found. */
#include <windows.h>

#include <stdio.h>

static LRESULT CALLBACK hello_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow) {
    WNDCLASS wc = {0};
    char title[64];
    HWND hwnd;
    (void)previous;
    wc.lpfnWndProc = hello_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "HelloWindow";
    if (!RegisterClass(&wc)) return 1;
    hwnd = CreateWindow("HelloWindow", cmdLine, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        200, 100, NULL, NULL, instance, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, cmdShow);
    if (FindWindow("HelloWindow", cmdLine) != hwnd) return 1;
    GetWindowText(hwnd, title, sizeof title);
    printf("found \"%s\"\n", title);
    DestroyWindow(hwnd);
    return 0;
}
