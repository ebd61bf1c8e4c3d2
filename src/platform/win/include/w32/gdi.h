/* GDI: device contexts, drawing, text, bitmaps and palettes on the desktop's 24-bit
 * display, and the rectangle helpers of USER that drawing code uses. */
#ifndef W32_GDI_H
#define W32_GDI_H

#include "w32/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- values ------------------------------------------------------------------------------ */
#define SRCCOPY 0x00CC0020
/* These and SRCCOPY above go in the rop argument of BitBlt and PatBlt. PATCOPY, PATINVERT,
   DSTINVERT, BLACKNESS and WHITENESS use no source, so PatBlt can take them. */
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

/* The mix modes of SetROP2 and GetROP2, which apply to pen drawing. R2_XORPEN or R2_NOT drawn
   twice over the same place restores what was there. */
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

/* SetBkMode's modes. TRANSPARENT leaves the pixels behind text untouched, which is how the static
   control draws over its filled background. */
#define TRANSPARENT 1
#define OPAQUE 2

/* Indices for GetStockObject. HOLLOW_BRUSH is the same index as NULL_BRUSH, so both name one
   object. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

/* Pen styles for CreatePen. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

/* Indices for GetDeviceCaps. The RC_ values are bits within the value returned for RASTERCAPS and
   are tested with a bitwise AND. */
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RC_BITBLT 1
#define RC_PALETTE 0x0100
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHDIB 0x2000

/* BI_RGB is the uncompressed format of a bitmap header. The DIB_ values are the usage argument of
   GetDIBits, SetDIBitsToDevice and StretchDIBits, and the PC_ values are palette-entry flags. */
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
/* CLR_INVALID is the failure return of colour functions such as SetPixel and GetPixel, and
   GDI_ERROR the failure value of several other GDI calls. */
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL

/* Region kinds returned by the clipping functions below. ERROR is zero, so a plain truth test on
   the result catches failure. */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

/* Option bits for ExtTextOut, which apply to its rect argument. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* DrawText format bits. DT_TOP and DT_LEFT are zero, so they are the defaults and cannot be tested
   for. DT_CALCRECT measures into the rectangle without drawing. */
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

/* Values for CreateFont. Pitch and family share one argument: VARIABLE_PITCH | FF_SWISS gives
   0x22. */
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

/* ---- device contexts --------------------------------------------------------------------- */
W32API HDC WINAPI GetDC(HWND hwnd);
/* A DC from GetDC or GetWindowDC goes back with ReleaseDC, and one from BeginPaint with EndPaint. */
W32API HDC WINAPI GetWindowDC(HWND hwnd);
W32API int WINAPI ReleaseDC(HWND hwnd, HDC dc);
W32API HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
W32API BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *paint);
/* A memory DC from CreateCompatibleDC is freed with DeleteDC, not ReleaseDC. */
W32API HDC WINAPI CreateCompatibleDC(HDC dc);
W32API BOOL WINAPI DeleteDC(HDC dc);
W32API int WINAPI GetDeviceCaps(HDC dc, int index);
W32API HWND WINAPI WindowFromDC(HDC dc);

/* ---- objects ----------------------------------------------------------------------------- */
W32API HGDIOBJ WINAPI GetStockObject(int object);
/* SelectObject returns the object it replaced. Putting that back before DeleteObject avoids
   deleting an object still selected into a DC. */
W32API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
W32API BOOL WINAPI DeleteObject(HGDIOBJ object);
W32API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
W32API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
W32API HBRUSH WINAPI GetSysColorBrush(int index);
/* The A-style CreateFont: the face name is an ANSI string. */
W32API HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                               DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                               DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCSTR faceName);
/* The bitmap matches the DC's format, so selecting it into a memory DC made from the same DC gives
   an off-screen copy target. */
W32API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);

/* ---- attributes -------------------------------------------------------------------------- */
W32API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
/* Each Set function here returns the previous value, so a caller can restore it afterwards. */
W32API COLORREF WINAPI GetTextColor(HDC dc);
W32API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
W32API COLORREF WINAPI GetBkColor(HDC dc);
W32API int WINAPI SetBkMode(HDC dc, int mode);
W32API int WINAPI GetBkMode(HDC dc);
W32API int WINAPI SetROP2(HDC dc, int mode);
W32API int WINAPI GetROP2(HDC dc);

/* ---- clipping ---------------------------------------------------------------------------- */
W32API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
/* Both clipping calls return one of the region kinds above, or ERROR. */
W32API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
W32API int WINAPI GetClipBox(HDC dc, LPRECT rect);

/* ---- drawing ----------------------------------------------------------------------------- */
W32API int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
/* FrameRect draws only the border with the brush; FillRect fills the whole rectangle. */
W32API int WINAPI FrameRect(HDC dc, const RECT *rect, HBRUSH brush);
W32API BOOL WINAPI InvertRect(HDC dc, const RECT *rect);
W32API BOOL WINAPI DrawFocusRect(HDC dc, const RECT *rect);
W32API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
/* MoveToEx sets the current position that LineTo draws from. */
W32API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
W32API BOOL WINAPI LineTo(HDC dc, int x, int y);
W32API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
W32API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
/* PatBlt paints with the selected brush, so it takes only the source-free raster operations. */
W32API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
W32API BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                          int sourceY, DWORD rop);

/* ---- text -------------------------------------------------------------------------------- */
W32API BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count);
/* dx, when given, holds the advance for each character in turn. */
W32API BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text,
                              UINT count, const INT *dx);
W32API int WINAPI DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
W32API BOOL WINAPI GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size);
W32API BOOL WINAPI GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
/* Fills the metrics of the font selected into the DC. */
W32API BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);

/* ---- device-independent bitmaps and palettes --------------------------------------------- */
W32API int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits,
                            LPBITMAPINFO info, UINT usage);
/* Copies DIB scan lines to the device without scaling; StretchDIBits below scales and takes a
   raster operation. */
W32API int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                                    int ySrc, UINT startScan, UINT scanLines, const VOID *bits,
                                    const BITMAPINFO *info, UINT usage);
W32API int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                                int ySrc, int srcWidth, int srcHeight, const VOID *bits,
                                const BITMAPINFO *info, UINT usage, DWORD rop);
W32API HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
/* A palette is selected into a DC and then realized before its colours take effect. */
W32API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
W32API UINT WINAPI RealizePalette(HDC dc);
W32API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
W32API UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);

/* ---- painting ---------------------------------------------------------------------------- */
W32API BOOL WINAPI ValidateRect(HWND hwnd, const RECT *rect);
/* The erase argument asks for the background to be erased within the update region. */
W32API BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);

/* ---- rectangles -------------------------------------------------------------------------- */
W32API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
/* The helpers take RECT pointers and return BOOL. */
W32API BOOL WINAPI SetRectEmpty(LPRECT rect);
W32API BOOL WINAPI CopyRect(LPRECT to, const RECT *from);
W32API BOOL WINAPI IsRectEmpty(const RECT *rect);
W32API BOOL WINAPI EqualRect(const RECT *a, const RECT *b);
W32API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
W32API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
/* IntersectRect returns FALSE when the rectangles do not overlap and leaves out empty. */
W32API BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b);
W32API BOOL WINAPI UnionRect(LPRECT out, const RECT *a, const RECT *b);
/* Uses the same half-open rule as client_contains: the right and bottom edges lie outside. */
W32API BOOL WINAPI PtInRect(const RECT *rect, POINT point);

#ifdef __cplusplus
}
#endif

#endif /* W32_GDI_H */
