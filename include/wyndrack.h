/*
 * wyndrack.h - the C API of the Tarquill GUI-control library (libwyndrack.so).
 *
 * A local GUI test links the library and its start-up object (libwyndrackmain.a), which
 * supplies WinMain: it creates the hidden test window, calls GetArgs and MasterInit and
 * then the test's own grMain.  The test names windows by parent text, class, text and
 * control ID ("ident" below); every wait of the library keeps the test's messages flowing.
 *
 * Results: short 0 for success and -1 for failure, predicates 1 or 0, handles NULL on
 * failure.  A failing call leaves its error number for tqGetErrno; under error mode 1 (the
 * default) it ends the test with the UNSUCCESSFULLY line in the log.
 */
#ifndef WYNDRACK_H
#define WYNDRACK_H

#include <windows.h>

#include "keys.h"
#include "tqconfig.h"

#if defined(__GNUC__)
/* Marks each declaration as exported, so the API stays visible even when the library is built with
   hidden default visibility. */
#define WR_API __attribute__((visibility("default")))
/* Lets GCC-compatible compilers check printf-style calls: f is the 1-based position of the format
   string and a that of the first variadic argument, so WR_PRINTF(1, 2) fits a function whose
   format comes first. */
#define WR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define WR_API
/* Other compilers get empty expansions, so the declarations still compile, only without format
   checking. */
#define WR_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- start-up, shutdown and reporting ------------------------------------------------ */
WR_API int GetArgs(HINSTANCE module, const char *command_line);
WR_API short tqGetArgc(void);
WR_API char *tqGetArgv(short index);
WR_API short MasterInit(HWND test_window, short remote);
WR_API short grLowMasterInit(void);
WR_API void grMasterQuit(short exit_code);
/* The start-up, shutdown and reporting calls take their flags and codes as short, the same type as
   the API's results. */
WR_API void grSetExit(short flag);
WR_API void grEnableHotKey(short flag);
WR_API const char *GetIDString(void);
WR_API BOOL LibMain(void);

/* All six report functions take a printf format as their first argument, so the compiler checks
   each call's arguments against it; the underscored forms have the same signatures. */
WR_API void fatalError(const char *format, ...) WR_PRINTF(1, 2);
WR_API void gLogError(const char *format, ...) WR_PRINTF(1, 2);
WR_API void logIt(const char *format, ...) WR_PRINTF(1, 2);
WR_API void _fatalError(const char *format, ...) WR_PRINTF(1, 2);
WR_API void _gLogError(const char *format, ...) WR_PRINTF(1, 2);
WR_API void _logIt(const char *format, ...) WR_PRINTF(1, 2);

/* Because tqGetErrorMode returns the current mode, a test can save it before changing the mode and
   put it back afterwards. */
WR_API short tqSetErrorMode(short mode);
WR_API short tqGetErrorMode(void);
WR_API short tqSetErrno(short error_number);
WR_API short tqGetErrno(void);

/* The test window receives these (both arguments 0 unless said). */
#define WR_MSG_LOG (WM_USER + 5)   /* at quit; in remote mode also log texts (lParam) */
/* The three messages sit at consecutive offsets above WM_USER, which keeps them clear of the
   system's own message numbers; since wParam is 0 for all three, the test window's procedure tells
   them apart by message number alone. */
#define WR_MSG_YIELD (WM_USER + 6) /* on every yield; in remote mode also error texts */
#define WR_MSG_FATAL (WM_USER + 7) /* remote mode: fatal texts (lParam) */

/* ---- desktop-wide hooks --------------------------------------------------------------- */
WR_API short InstallFilter(void);
WR_API void RemoveFilter(void);
/* These five share the parameter list and LRESULT result of a Windows hook procedure: code first,
   then wParam and lParam, whose meaning depends on the kind of hook. */
WR_API LRESULT GetMessageFilter(int code, WPARAM wParam, LPARAM lParam);
WR_API LRESULT SendMessageFilter(int code, WPARAM wParam, LPARAM lParam);
WR_API LRESULT RecordFilter(int code, WPARAM wParam, LPARAM lParam);
WR_API LRESULT JournalPlaybackHook(int code, WPARAM wParam, LPARAM lParam);
WR_API LRESULT JournalMouseHook(int code, WPARAM wParam, LPARAM lParam);

/* ---- config tables (the tq family of tqconfig.h, and copies into a caller's buffer) --- */
WR_API short grSetupConfigTable(const char *file_name);
/* Token pasting builds two declarations per operation name: WR_CONFIG_COPY(Next) declares
   grGetNextTableData and grTryToGetNextTableData, both taking the caller's buffer and returning a
   char pointer. */
#define WR_CONFIG_COPY(Op)                                                                    \
    WR_API char *grGet##Op##TableData(const char *template_name, const char *field,            \
                                      char *buffer);                                          \
    WR_API char *grTryToGet##Op##TableData(const char *template_name, const char *field,       \
                                           char *buffer);
/* Four expansions give eight declarations, for First, Last, Next and Prev; the macro is undefined
   right after, so it cannot clash with names in code that includes this header. */
WR_CONFIG_COPY(First)
WR_CONFIG_COPY(Last)
WR_CONFIG_COPY(Next)
WR_CONFIG_COPY(Prev)
#undef WR_CONFIG_COPY
WR_API char *grGetCurrentTableData(const char *template_name, const char *field, char *buffer);
/* The specific forms pick a row by key_field and key_value and add a short restore flag before the
   buffer, which the keyed stepping forms below lack. */
WR_API char *grGetSpecificTableData(const char *template_name, const char *field,
                                    const char *key_field, const char *key_value, short restore,
                                    char *buffer);
WR_API char *grTryToGetSpecificTableData(const char *template_name, const char *field,
                                         const char *key_field, const char *key_value,
                                         short restore, char *buffer);
/* The same pattern for keyed stepping: WR_CONFIG_STEP_COPY(Prev) declares
   grGetPrevSpecificTableData and grTryToGetPrevSpecificTableData, neither with a restore flag. */
#define WR_CONFIG_STEP_COPY(Op)                                                               \
    WR_API char *grGet##Op##SpecificTableData(const char *template_name, const char *field,    \
                                              const char *key_field, const char *key_value,   \
                                              char *buffer);                                  \
    WR_API char *grTryToGet##Op##SpecificTableData(const char *template_name,                 \
                                                   const char *field, const char *key_field,  \
                                                   const char *key_value, char *buffer);
/* Only Next and Prev are expanded, so this header declares no First or Last keyed stepping
   function. */
WR_CONFIG_STEP_COPY(Next)
WR_CONFIG_STEP_COPY(Prev)
#undef WR_CONFIG_STEP_COPY

/* ---- window identification ------------------------------------------------------------ */
/* Relation codes of grGetRelatedWindow. */
#define REL_FIRST_CHILD 1
#define REL_FIRST_SIBLING 2
#define REL_LAST_SIBLING 3
#define REL_NEXT_SIBLING 4
#define REL_PREV_SIBLING 5
#define REL_OWNER 6
#define REL_PARENT 7
#define REL_LAST_CHILD 8

WR_API HWND grGetWindow(const char *parent, const char *class_name, const char *text, WORD id);
/* grFindWindow, grWindowExists, grGetChildWindow and grChildWindowExists add a WORD state argument
   to the parent, class, text and ID quadruple; grGetWindow and grCtrlExists take none. */
WR_API HWND grFindWindow(const char *parent, const char *class_name, const char *text, WORD id,
                         WORD state);
WR_API short grWindowExists(const char *parent, const char *class_name, const char *text,
                            WORD id, WORD state);
WR_API short grCtrlExists(const char *parent, const char *class_name, const char *text, WORD id);
/* The child forms take the parent as a handle instead of its text, so a search can start from a
   window already found. */
WR_API HWND grGetChildWindow(HWND parent, const char *class_name, const char *text, WORD id,
                             WORD state);
WR_API short grChildWindowExists(HWND parent, const char *class_name, const char *text, WORD id,
                                 WORD state);
WR_API short grWaitForNewFrame(const char *text);
WR_API short grActivateApp(const char *text);
WR_API short grStartApp(const char *command_line);

/* code is one of the REL_ values 1 to 8 above; the WithinTask form takes the same codes. */
WR_API HWND grGetRelatedWindow(HWND window, WORD code);
WR_API HWND grGetRelatedWindowWithinTask(HWND window, WORD code);
WR_API HWND grGetCtrlBeforeCtrl(const char *parent, const char *class_name, const char *text,
                                WORD id, const char *ctrl_class);
WR_API HWND grGetCtrlAfterCtrl(const char *parent, const char *class_name, const char *text,
                               WORD id, const char *ctrl_class);
/* The Gen forms take a window handle in place of the parent, class, text and ID quadruple, keeping
   only ctrl_class. */
WR_API HWND grGenGetCtrlBeforeCtrl(HWND window, const char *ctrl_class);
WR_API HWND grGenGetCtrlAfterCtrl(HWND window, const char *ctrl_class);
WR_API short grSetFocusToCtrlBeforeCtrl(const char *parent, const char *class_name,
                                        const char *text, WORD id, const char *ctrl_class);
WR_API short grSetFocusToCtrlAfterCtrl(const char *parent, const char *class_name,
                                       const char *text, WORD id, const char *ctrl_class);
WR_API short grGetIndex(HWND window);

WR_API HWND grQueryFocus(void);
WR_API HWND grGetActiveWindow(void);
WR_API HWND grGetSysModalWindow(void);
WR_API short grSetFocusToWindow(const char *parent, const char *class_name, const char *text,
                                WORD id);
WR_API short grGenSetFocusToWindow(HWND window);

/* Text and class queries take the buffer size as a short, so at most 32767 bytes can be described;
   the Len functions return a short length. */
WR_API short grGetWindowText(HWND window, char *buffer, short size);
WR_API short grGetWindowTextLen(HWND window);
WR_API short grGetClassName(HWND window, char *buffer, short size);
WR_API short grGetClassLen(HWND window);
WR_API HWND grGetDlgItem(HWND window, WORD id);
/* The ID comes back as a WORD, the same type as every id parameter here, so it can be passed
   straight back to grGetWindow or grGetDlgItem. */
WR_API WORD grGetDlgCtrlID(HWND window);
WR_API BOOL grIsValidWindow(HWND window);
WR_API DWORD grGetWindowTask(HWND window);
/* The rectangle comes back through four short out pointers, so every position and size must fit in
   -32768 to 32767. */
WR_API short grGetWindowRect(const char *parent, const char *class_name, const char *text,
                             WORD id, short *x, short *y, short *width, short *height);
WR_API short grGenGetWindowRect(HWND window, short *x, short *y, short *width, short *height);
WR_API short grGetClientRect(const char *parent, const char *class_name, const char *text,
                             WORD id, short *x, short *y, short *width, short *height);
WR_API short grGenGetClientRect(HWND window, short *x, short *y, short *width, short *height);
WR_API short grGetWindowState(const char *parent, const char *class_name, const char *text,
                              WORD id);
WR_API short grGenGetWindowState(HWND window);

/* The timeout is given in seconds, whereas grSleep and grSetPlaybackDelay take milliseconds. */
WR_API void grSetTimeOut(DWORD seconds);
WR_API void grSetBaseResolution(short width, short height);

/* ---- input synthesis ------------------------------------------------------------------ */
WR_API short grType(const char *window_text, const char *format, ...) WR_PRINTF(2, 3);
/* The window text is argument 1 and the format argument 2, hence WR_PRINTF(2, 3); grType(title,
   "%s", name) is checked as printf would be. */
WR_API short _grType(const char *window_text, const char *format, ...) WR_PRINTF(2, 3);
WR_API short grTypeInt(const char *window_text, short code);
WR_API short grShiftTypeInt(const char *window_text, short shift_state, short code);

/* The mouse and drag calls each come as a named form taking the identification quadruple and a Gen
   form taking an HWND in its place; the Screen forms take neither. */
WR_API short grScreenMouse(short operation, short x, short y);
WR_API short grClientMouse(const char *parent, const char *class_name, const char *text, WORD id,
                           short operation, short x, short y);
WR_API short grGenClientMouse(HWND window, short operation, short x, short y);
WR_API short grWindowMouse(const char *parent, const char *class_name, const char *text, WORD id,
                           short operation, short x, short y);
WR_API short grGenWindowMouse(HWND window, short operation, short x, short y);
WR_API short grWindowAreaMouse(const char *parent, const char *class_name, const char *text,
                               WORD id, short operation, short area);
WR_API short grGenWindowAreaMouse(HWND window, short operation, short area);
/* A drag names one button and runs from (x1, y1) to (x2, y2), every coordinate a short. */
WR_API short grScreenDrag(short button, short x1, short y1, short x2, short y2);
WR_API short grClientDrag(const char *parent, const char *class_name, const char *text, WORD id,
                          short button, short x1, short y1, short x2, short y2);
WR_API short grGenClientDrag(HWND window, short button, short x1, short y1, short x2, short y2);
WR_API short grWindowDrag(const char *parent, const char *class_name, const char *text, WORD id,
                          short button, short x1, short y1, short x2, short y2);
WR_API short grGenWindowDrag(HWND window, short button, short x1, short y1, short x2, short y2);

WR_API void grSleep(DWORD ms);
WR_API void grSwitchProcess(void);
WR_API void grSetPlaybackDelay(DWORD ms);

/* ---- the start-up object (libwyndrackmain.a) ------------------------------------------ */
/* The test's main function, which the test program defines. */
void grMain(void);
/* Kept for generated tests; the start-up object has already started the library. */
void grMasterInit(void *unused);

#ifdef __cplusplus
}
#endif

#endif /* WYNDRACK_H */
