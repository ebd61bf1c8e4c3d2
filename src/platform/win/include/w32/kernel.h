/* Kernel functions of the Win32 subset: the program entry, modules, processes, time, error
 * codes, global memory, named sections, formatting and ANSI strings. */
#ifndef W32_KERNEL_H
#define W32_KERNEL_H

#include <stdarg.h>

#include "constants.h"

/* Supplied by the application; the w32main library's main() calls it. */
W32_EXTERN_C int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine,
                                int cmdShow);

/* ---- modules --------------------------------------------------------------------------- */
W32API DWORD WINAPI GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);
/* A null name gives the handle of the calling process's own executable. */
W32API HMODULE WINAPI GetModuleHandle(LPCSTR moduleName);
/* Each LoadLibrary should be balanced by a FreeLibrary. GetProcAddress takes a name, or
   MAKEINTRESOURCE(n) for ordinal n, looked up in the table published with W32_EXPORT_ORDINALS. */
W32API HMODULE WINAPI LoadLibrary(LPCSTR fileName);
W32API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
W32API BOOL WINAPI FreeLibrary(HMODULE module);
/* The subset is ANSI only, so each A-suffixed name maps to the one function. */
#define GetModuleFileNameA GetModuleFileName
#define GetModuleHandleA GetModuleHandle
#define LoadLibraryA LoadLibrary

/* ---- processes and threads ------------------------------------------------------------- */
W32API UINT WINAPI WinExec(LPCSTR cmdLine, UINT cmdShow);
W32API DWORD WINAPI GetVersion(void);
/* Milliseconds in a DWORD, which wraps after about 49.7 days (2^32 ms). An elapsed time computed
   as now - start in unsigned arithmetic stays correct across the wrap. */
W32API DWORD WINAPI GetTickCount(void);
W32API void WINAPI Sleep(DWORD milliseconds);
W32API DWORD WINAPI GetCurrentProcessId(void);
W32API DWORD WINAPI GetCurrentThreadId(void);
W32API HANDLE WINAPI GetCurrentProcess(void);
W32API BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
W32API UINT WINAPI SetErrorMode(UINT mode);
/* Marked noreturn, so the compiler treats code after the call as unreachable. */
W32API __attribute__((noreturn)) void WINAPI ExitProcess(UINT exitCode);

/* ---- error codes ----------------------------------------------------------------------- */
W32API DWORD WINAPI GetLastError(void);
/* The value is kept for the calling thread, as in Win32. */
W32API void WINAPI SetLastError(DWORD errorCode);

/* ---- global memory --------------------------------------------------------------------- */
W32API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
/* The returned handle may differ from the one passed in, so callers should store the result. */
W32API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
W32API LPVOID WINAPI GlobalLock(HGLOBAL memory);
W32API BOOL WINAPI GlobalUnlock(HGLOBAL memory);
W32API HGLOBAL WINAPI GlobalFree(HGLOBAL memory);
W32API SIZE_T WINAPI GlobalSize(HGLOBAL memory);
W32API UINT WINAPI GlobalFlags(HGLOBAL memory);
/* Maps a locked pointer back to its handle. */
W32API HGLOBAL WINAPI GlobalHandle(LPCVOID memory);

/* ---- named sections -------------------------------------------------------------------- */
W32API HANDLE WINAPI CreateFileMapping(HANDLE file, void *security, DWORD protect,
                                       DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);
/* A mapping created under a name is opened by that name from another process and then viewed with
   MapViewOfFile. */
W32API HANDLE WINAPI OpenFileMapping(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
W32API LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh,
                                   DWORD offsetLow, size_t bytes);
/* Each view is unmapped and each mapping handle closed with CloseHandle. */
W32API BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress);
W32API BOOL WINAPI CloseHandle(HANDLE object);
#define CreateFileMappingA CreateFileMapping
#define OpenFileMappingA OpenFileMapping

/* ---- formatting and strings ------------------------------------------------------------ */
/* The formatters write at most 1024 bytes, terminator included. */
W32API int WINAPIV wsprintf(LPSTR out, LPCSTR format, ...);
W32API int WINAPI wvsprintf(LPSTR out, LPCSTR format, va_list args);
/* These are ANSI and stop at the terminating zero byte. */
W32API int WINAPI lstrlen(LPCSTR text);
W32API LPSTR WINAPI lstrcpy(LPSTR to, LPCSTR from);
/* Copies at most maxLength - 1 characters and always terminates, so maxLength 5 leaves at most
   four characters and a zero. */
W32API LPSTR WINAPI lstrcpyn(LPSTR to, LPCSTR from, int maxLength);
W32API LPSTR WINAPI lstrcat(LPSTR to, LPCSTR from);
W32API int WINAPI lstrcmp(LPCSTR a, LPCSTR b);
/* Compares ignoring case; lstrcmp above is case-sensitive. */
W32API int WINAPI lstrcmpi(LPCSTR a, LPCSTR b);
/* In place; a value below 0x10000 is a single character, converted and returned. */
W32API LPSTR WINAPI AnsiUpper(LPSTR text);
W32API LPSTR WINAPI AnsiLower(LPSTR text);
W32API LPSTR WINAPI CharUpper(LPSTR text);
W32API LPSTR WINAPI CharLower(LPSTR text);
/* Converts exactly length characters and returns the count converted. */
W32API DWORD WINAPI CharUpperBuff(LPSTR text, DWORD length);
W32API DWORD WINAPI CharLowerBuff(LPSTR text, DWORD length);
/* CharNext and CharPrev step by one character, and CharPrev goes no further back than start. */
W32API LPSTR WINAPI CharNext(LPCSTR text);
W32API LPSTR WINAPI CharPrev(LPCSTR start, LPCSTR current);
/* Sends text to the debugger output. */
W32API void WINAPI OutputDebugString(LPCSTR text);
#define wsprintfA wsprintf
#define wvsprintfA wvsprintf
#define lstrlenA lstrlen
#define lstrcpyA lstrcpy
#define lstrcpynA lstrcpyn
#define lstrcatA lstrcat
#define lstrcmpA lstrcmp
#define lstrcmpiA lstrcmpi
#define CharUpperA CharUpper
#define CharLowerA CharLower
#define CharUpperBuffA CharUpperBuff
#define CharLowerBuffA CharLowerBuff
#define CharNextA CharNext
#define CharPrevA CharPrev
#define OutputDebugStringA OutputDebugString

#endif /* W32_KERNEL_H */
