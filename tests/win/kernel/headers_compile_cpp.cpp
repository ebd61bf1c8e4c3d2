/* The public header compiles as C++ with every warning, and its layouts and packing
 * macros hold there too. */
#include <windows.h>

static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4, "widths");
static_assert(sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(UINT) == 4, "widths");
// WPARAM and LPARAM must be pointer-sized in C++ as well, so a pointer survives a message.
static_assert(sizeof(WPARAM) == sizeof(void *) && sizeof(LPARAM) == sizeof(void *),
              "pointer-sized");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(RGBQUAD) == 4 && sizeof(PALETTEENTRY) == 4, "colour entries");
static_assert(WS_OVERLAPPEDWINDOW == 0x00CF0000, "overlapped window");
static_assert(WS_POPUPWINDOW == 0x80880000u, "pop-up window");

// Two ordinal-name pairs check that the macro takes a list at file scope in C++.
W32_EXPORT_ORDINALS({1, "HeaderCheckFunction"}, {2, "Other"});

static LRESULT CALLBACK check_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A prototype ahead of the definition keeps missing-declaration warnings quiet.
int header_check_cpp(void);
int header_check_cpp(void) {
    // Empty braces value-initialise every field, as {0} does in the C check.
    WNDCLASSA wc{};
    wc.lpfnWndProc = check_proc;
    wc.lpszClassName = "Check";
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    HWND hwnd = CreateWindow("Check", "t", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 10, 10, NULL,
                             NULL, GetModuleHandle(NULL), NULL);
    char buf[MAX_PATH];
    // GET_X_LPARAM must sign-extend the low word, giving -5 for %d.
    wsprintfA(buf, "%d", GET_X_LPARAM(MAKELPARAM(-5, 7)));
    // Summing the results uses every call and macro, so none is left as an unused value.
    return RegisterClassA(&wc) + (hwnd == HWND_TOP) + (int)IS_INTRESOURCE(IDI_APPLICATION);
}
