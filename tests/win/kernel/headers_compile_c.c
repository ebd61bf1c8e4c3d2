/* The public header compiles as C11 with every warning, and its layouts and packing
 * macros hold there too. */
#include <windows.h>

_Static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4, "widths");
_Static_assert(sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(UINT) == 4, "widths");
/* WPARAM and LPARAM must be pointer-sized, so that a pointer survives being passed in a message. */
_Static_assert(sizeof(WPARAM) == sizeof(void *) && sizeof(LPARAM) == sizeof(void *), "pointer-sized");
_Static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
_Static_assert(sizeof(RGBQUAD) == 4 && sizeof(PALETTEENTRY) == 4, "colour entries");
_Static_assert(WS_OVERLAPPEDWINDOW == 0x00CF0000, "overlapped window");
_Static_assert(WS_POPUPWINDOW == 0x80880000u, "pop-up window");

/* The macro must be valid at file scope in C, here with a single ordinal-name pair. */
W32_EXPORT_ORDINALS({1, "HeaderCheckFunction"});

static LRESULT CALLBACK check_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

/* A prototype ahead of the definition keeps missing-prototype warnings quiet. */
int header_check_c(void);
int header_check_c(void) {
    WNDCLASSA wc = {0};
    wc.lpfnWndProc = check_proc;
    wc.lpszClassName = "Check";
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    HWND hwnd = CreateWindow("Check", "t", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 10, 10, NULL,
                             NULL, GetModuleHandle(NULL), NULL);
    char buf[MAX_PATH];
    /* GET_X_LPARAM must sign-extend the low word, giving -5 for %d. */
    wsprintfA(buf, "%d", GET_X_LPARAM(MAKELPARAM(-5, 7)));
    /* Summing the results uses every call and macro, so none is left as an unused value. */
    return RegisterClassA(&wc) + (hwnd == HWND_TOP) + (int)IS_INTRESOURCE(IDI_APPLICATION);
}
