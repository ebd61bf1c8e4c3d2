/* Base types, handles, structures and packing macros of the desktop layer's Win32 subset.
 * LP64 with the 64-bit Windows model: 32-bit LONG/DWORD/UINT, pointer-sized *_PTR types.
 * Compiles as C11 and as C++. */
#ifndef W32_TYPES_H
#define W32_TYPES_H

#include <stddef.h>
#include <stdint.h>

/* Linkage and visibility of every function the client library exports. */
#ifdef __cplusplus
#define W32_EXTERN_C extern "C"
#else
#define W32_EXTERN_C extern
#endif
/* Gives each function declared with it C linkage and default visibility, so its unmangled name
   stays exported from the client library even if the library is built with hidden visibility as
   its default. */
#define W32API W32_EXTERN_C __attribute__((visibility("default")))

/* Calling-convention and segment decorations of old sources: all empty here. */
#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define PASCAL
#define FAR
#define NEAR
#define CONST const
#define VOID void

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* ---- scalar types ---------------------------------------------------------------------- */
typedef uint8_t BYTE;
typedef uint16_t WORD;
/* DWORD, UINT, LONG and ULONG are fixed at 32 bits rather than following the platform's 64-bit
   long; the structure layouts and packing macros below depend on these widths. */
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
/* BOOL is a 32-bit integer, not bool: any non-zero value is true, so a comparison with TRUE misses
   results such as 2, while a test against FALSE does not. */
typedef int32_t BOOL;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef unsigned char UCHAR;
typedef int INT;
typedef float FLOAT;
typedef char CHAR;
typedef char TCHAR;
typedef WORD ATOM;
typedef DWORD COLORREF;

/* The *_PTR types follow the pointer width (64 bits here), so a pointer or handle survives a round
   trip through them, unlike through LONG or DWORD. */
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char *LPSTR, *PSTR, *LPTSTR;
typedef const char *LPCSTR, *PCSTR, *LPCTSTR;
typedef void *LPVOID, *PVOID;
typedef const void *LPCVOID;
typedef BYTE *PBYTE, *LPBYTE;
typedef WORD *PWORD, *LPWORD;
typedef DWORD *PDWORD, *LPDWORD;
typedef LONG *PLONG, *LPLONG;
typedef INT *PINT, *LPINT;
typedef UINT *PUINT, *LPUINT;
typedef BOOL *PBOOL, *LPBOOL;
typedef DWORD_PTR *PDWORD_PTR;
typedef COLORREF *LPCOLORREF;

#define TEXT(s) s
#define __TEXT(s) s

/* ---- handles --------------------------------------------------------------------------- */
typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

/* Each handle becomes a pointer to its own incomplete struct, so HWND and HMENU are distinct
   types: mixing them draws a compiler diagnostic, and no code can look inside one. */
#define W32_DECLARE_HANDLE(name) \
    struct name##__;             \
    typedef struct name##__ *name
W32_DECLARE_HANDLE(HWND);
W32_DECLARE_HANDLE(HMENU);
W32_DECLARE_HANDLE(HINSTANCE);
W32_DECLARE_HANDLE(HHOOK);
W32_DECLARE_HANDLE(HICON);
W32_DECLARE_HANDLE(HBRUSH);
W32_DECLARE_HANDLE(HDC);
typedef void *HGDIOBJ; /* any GDI object converts to it, as in C */
W32_DECLARE_HANDLE(HFONT);
W32_DECLARE_HANDLE(HPEN);
W32_DECLARE_HANDLE(HBITMAP);
W32_DECLARE_HANDLE(HRGN);
W32_DECLARE_HANDLE(HPALETTE);
W32_DECLARE_HANDLE(HACCEL);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

/* All bits set, distinct from a null handle; going through intptr_t sign-extends -1 to the full
   pointer width. */
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

/* ---- callbacks ------------------------------------------------------------------------- */
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);
typedef intptr_t (*FARPROC)(void);
typedef intptr_t (*NEARPROC)(void);
typedef intptr_t (*PROC)(void);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

/* ---- geometry -------------------------------------------------------------------------- */
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT *LPCRECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

/* ---- messages and classes -------------------------------------------------------------- */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *PWNDCLASS, *LPWNDCLASS;
/* The ...A structure names alias the same structures, so both spellings are interchangeable. */
typedef WNDCLASS WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

/* CREATESTRUCT lists size and position as cy, cx, y, x, the reverse of CreateWindowEx's x, y,
   width, height, so copying between them field by field needs care. */
typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;
typedef CREATESTRUCT CREATESTRUCTA, *LPCREATESTRUCTA;

/* A journal event: keys carry scan*256+vk in paramL, mouse events carry the screen point. */
typedef struct tagEVENTMSG {
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
    HWND hwnd;
} EVENTMSG, *PEVENTMSG, *LPEVENTMSG, *NPEVENTMSG;

typedef struct tagCWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *PWINDOWPOS, *LPWINDOWPOS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

/* ACCEL is naturally aligned: a padding byte follows fVirt, so sizeof(ACCEL) is 6. */
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagCOMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *PCOMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO *LPCSCROLLINFO;

typedef struct tagSECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

/* ---- painting and bitmaps -------------------------------------------------------------- */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagTEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRIC, *PTEXTMETRIC, *LPTEXTMETRIC;
typedef TEXTMETRIC TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

/* The file and header layouts are fixed on disk; the file header is 2-byte packed. */
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    /* Packed to 2, the header is 2+4+2+2+4 = 14 bytes; natural alignment would put bfSize at
       offset 4 and make it 16, so reading the on-disk header into this struct depends on the pack. */
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

/* Natural alignment already yields 40 bytes (4+4+4+2+2 plus six 4-byte fields), so this header
   needs no pack; the asserts below check both sizes. */
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

/* RGBQUAD stores blue first, whereas PALETTEENTRY stores red first and COLORREF keeps red in its
   low byte; converting between them means reordering the bytes. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

/* sizeof(BITMAPINFO) counts one colour; with n colours the block spans sizeof(BITMAPINFOHEADER) +
   n * sizeof(RGBQUAD), e.g. 40 + 256 * 4 = 1064 bytes. */
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

/* palPalEntry is a one-entry trailing array: n entries take 4 + n * 4 bytes, since the two leading
   WORDs and each 4-byte entry need no padding. */
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

#ifdef __cplusplus
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes on disk");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes on disk");
#else
_Static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes on disk");
_Static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes on disk");
#endif

/* ---- packing macros -------------------------------------------------------------------- */
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
/* LOWORD and HIWORD widen their argument to DWORD_PTR first, so they accept pointers and signed
   values: HIWORD(0x12345678) is 0x1234, LOWORD(-1) is 0xFFFF, and bits above 31 are dropped. */
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
/* MAKEWORD(0x34, 0x12) is 0x1234: each argument is cut to its low byte before hi is shifted up. */
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(((DWORD_PTR)(lo)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(hi)) & 0xff))) << 8))
/* MAKELONG(0x1234, 0xABCD) gives the bits 0xABCD1234, a negative LONG, since only the low 16 bits
   of each half are kept. */
#define MAKELONG(lo, hi) ((LONG)(((DWORD)LOWORD(lo)) | (((DWORD)LOWORD(hi)) << 16)))
/* Casting through DWORD zero-extends: MAKELPARAM(0, 0xFFFF) is 0xFFFF0000, a positive 64-bit
   LPARAM, not -65536. */
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))

/* Mouse coordinates are signed 16-bit values (a point left of a window is negative). */
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
/* For example, an lParam whose high word is 0xFFFE gives a y of -2 through the short cast. */
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

/* The id is cut to 16 bits and stored as a pointer value, so MAKEINTRESOURCE(101) is a pointer
   with address 101 that must never be dereferenced. */
#define MAKEINTRESOURCE(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEA(i) MAKEINTRESOURCE(i)
/* True when no bit above 15 is set, the form MAKEINTRESOURCE and MAKEINTATOM produce; a string
   pointer is treated as a name only if its address is 0x10000 or above. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))

/* Red lands in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, from which GetRValue, GetGValue
   and GetBValue take back 0x12, 0x34 and 0x56. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((DWORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) LOBYTE(c)
#define GetGValue(c) LOBYTE(((WORD)(c)) >> 8)
#define GetBValue(c) LOBYTE((c) >> 16)

#define MAX_PATH 260
#define CW_USEDEFAULT ((int)0x80000000)

#endif /* W32_TYPES_H */
