/* The start-up object of a local GUI test: WinMain creates the hidden test window, hands
 * the command line and the window to the library and runs the test's grMain. A test that
 * returns from grMain without ending itself ends as passed. */
#include <wyndrack.h>

#define TEST_WINDOW_CLASS "TarquillLocalTest"

static LRESULT CALLBACK test_window_proc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

void grMasterInit(void *unused) { (void)unused; }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    WNDCLASS wc = {0};
    HWND window;
    (void)previous;
    (void)show;
    wc.lpfnWndProc = test_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = TEST_WINDOW_CLASS;
    RegisterClass(&wc);
    window = CreateWindow(TEST_WINDOW_CLASS, "Tarquill test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                          100, NULL, NULL, instance, NULL);
    GetArgs(instance, command_line);
    if (MasterInit(window, 0) != 0) return 1;
    grMain();
    grMasterQuit(TQSUCCESS);
    return 0;
}
