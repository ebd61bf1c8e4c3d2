/*
 * tqmaster.h - the C API of the Tarquill master runtime library (libtqmaster.so).
 *
 * A test program calls MyMasterInit first and tqMasterQuit last.  Functions return a
 * 16-bit status (0 success, -1 failure), predicates 1 or 0, pointers null on failure.
 * Pointers returned into library buffers stay valid until the next call of the same kind.
 */
#ifndef TQMASTER_H
#define TQMASTER_H

#include <stddef.h>
#include <stdio.h>

#include "keys.h"
#include "tqconfig.h"

#if defined(__GNUC__)
#define TQ_API __attribute__((visibility("default")))
#define TQ_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define TQ_API
#define TQ_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TQQUITHOOK)(void);

/* Start-up flags of LowMasterInit. */
#define TQ_STARTUP_SILENT 2 /* error mode 3 */
#define TQ_STARTUP_RETURN 4 /* error mode 2 */

/* Special codes of tqMasterQuit: release everything and return instead of exiting. */
#define TQ_QUIT_RETURN_SUCCESS (-97)
#define TQ_QUIT_RETURN_FAILURE (-98)
#define TQ_QUIT_RETURN_SILENT (-99)

/* ---- start-up and shutdown ---------------------------------------------------------- */
TQ_API short LowMasterInit(int argc, char **argv, TQQUITHOOK quit_hook, short parse_options,
                           const char *description, short startup_flags);
TQ_API short MyMasterInit(int argc, char **argv, TQQUITHOOK quit_hook, const char *description);
TQ_API short tqMasterQuit(int code);
TQ_API short MyMasterQuit(short error_number);
TQ_API void MyLoadDirectory(const char *program_path);
TQ_API short tqGetArgc(void);
TQ_API char *tqGetArgv(short index);

/* ---- reporting ---------------------------------------------------------------------- */
TQ_API void tqLogComment(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API void tqLogError(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API void tqLogErrorInt(int screen_flag, int message_number, ...);
TQ_API void tqFatalError(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API void tqLogScreen(void);
TQ_API void tqLowLogWindow(const char *text, unsigned char column, unsigned char row,
                           unsigned char width);
TQ_API short tqSetErrorMode(short mode);
TQ_API short tqGetErrorMode(void);
TQ_API short tqSetErrno(short error_number);
TQ_API short tqGetErrno(void);
TQ_API void tqSetLogHandle(FILE *stream);
TQ_API FILE *tqGetLogHandle(void);
TQ_API void tqSetErrorHandle(FILE *stream);
TQ_API FILE *tqGetErrorHandle(void);

/* ---- message catalogues ------------------------------------------------------------- */
TQ_API short tqSwitchMessageFile(const char *file_name);
TQ_API char *tqGetMessage(short message_number);
TQ_API char *GetMessageText(short message_number);

/* ---- memory ------------------------------------------------------------------------- */
TQ_API void *MyMalloc(size_t size);
TQ_API void *MyRealloc(void *block, size_t size);
TQ_API void MyFree(void *block);

/* ---- double-byte text --------------------------------------------------------------- */
TQ_API short tqIsDoubleByteLanguage(void);
TQ_API short tqCharSize(const char *p);
TQ_API char *tqNextChar(const char *p);
TQ_API char *tqPrevChar(const char *start, const char *p);
TQ_API short tqPrevCharSize(const char *start, const char *p);
TQ_API char *tqLastChar(const char *s);
TQ_API short tqcharcmp(const char *a, const char *b);
TQ_API unsigned short tqCharUpr(const char *p);
TQ_API short tqAssignChar(char *destination, const char *source);
TQ_API char *tqAssignCharNoTerm(char *destination, const char *source);

/* ---- session with the current slave ------------------------------------------------ */
TQ_API unsigned char *get_sendData(void);
TQ_API unsigned char *get_keyData(void);
TQ_API short Send(void);
TQ_API short ListenLoop(void);
TQ_API short tqShutDownConnection(void);
TQ_API short tqSendPacket(const void *data, short length);  /* console slaves only */
TQ_API short tqListenForPacket(void *buffer, short length); /* console slaves only */
TQ_API short tqSetNumPeeks(int count);
TQ_API short tqIsSlavePassword(const char *password); /* 1 accepted, 0 refused, -1 no reply */
TQ_API char *tqGetNetMessage(void);

/* ---- screen image ------------------------------------------------------------------- */
typedef void (*TQSCREENHOOK)(void);

TQ_API short tqGetScreen(void);
TQ_API char *tqGetScreenText(void);
TQ_API unsigned char *tqGetScreenAttributes(void); /* null before the first screen */
TQ_API char *tqGetWindowText(void);
TQ_API unsigned char *tqGetWindowAttributes(void);
TQ_API unsigned short tqGetCursorX(void);
TQ_API unsigned short tqGetCursorY(void);
TQ_API short tqCursorIsAtPos(unsigned short column, unsigned short row);
TQ_API unsigned short tqGetSlaveRows(void);
TQ_API unsigned short tqGetSlaveColumns(void);
TQ_API unsigned short tqGetSlaveVideoMode(void);
TQ_API unsigned short tqBeepOccurred(void);
TQ_API short tqInstallScreenHook(TQSCREENHOOK hook);
TQ_API char *tqGetScreenSubText(char *buffer, short size, const char *start, const char *end);
TQ_API char *tqGetWindowSubText(char *buffer, short size, const char *start, const char *end);
TQ_API char *tqGetTextBeforeCursor(void);
TQ_API short tqIsTextBeforeCursor(const char *text);
TQ_API short tqCursorIsAtPrompt(void);
TQ_API void tqDisplayScreen(void);
TQ_API void tqDisplayWindow(void);

/* ---- text-UI portals ---------------------------------------------------------------- */
/* Install FormityHook with tqInstallScreenHook; it keeps the stack of portals (framed
 * windows of the text UI) after every screen. Titles are at most 79 characters. */
TQ_API void FormityHook(void);
TQ_API void DoNewWindows(void); /* called when two or more portals opened at once */
TQ_API short SameWindow(const char *title, const char *stacked_title); /* 1: same portal */
TQ_API const char *GetAWindowTitle(void); /* next newly opened portal, top down, or null */
TQ_API short tqInMenuUtility(void);
TQ_API short tqCheckPortalTitle(const char *title); /* 0 when selectable, else -1 */

/* Portal queries, classification and operations. A `portal` argument selects the portal by
 * its title first (null or "": the current portal); a selection that fails returns -1.
 * Buffers that receive a text (field values and labels, highlighted and associated texts,
 * the portal text) must hold TQ_PORTAL_TEXT_MAX + 1 bytes: longer texts are cut there. */
#define TQ_PORTAL_TEXT_MAX 131

TQ_API const char *tqGetPortalTitle(void); /* null when the UI does not appear in time */
/* The portal's text: the first row below the title separator that holds any text, from its
 * first character that is neither blank nor a frame character up to the right border,
 * blanks trimmed. */
TQ_API short tqGetPortalText(const char *portal, char *buffer);
TQ_API short tqDisplayPortal(const char *portal);
TQ_API short tqPortalContainsString(const char *portal, const char *format, ...) TQ_PRINTF(2, 3);
/* Completed past the right edge with Right while an arrow follows it; a Right that scrolls
 * nothing ends it. */
TQ_API short tqGetReverseVideoText(const char *portal, char *buffer);
TQ_API short tqGetCurrentFieldLabel(const char *portal, char *buffer);
TQ_API short InverseVideoAttrib(int cell);
TQ_API short InverseVideoTextExists(void);
TQ_API short IsMenu(void);
TQ_API short IsDataList(void);
TQ_API short IsDisplayOnlyList(void);
TQ_API short IsDisplayOnlyDataForm(void);
TQ_API short IsDataForm(void);
TQ_API short IsEmptyMenuOrList(void);
TQ_API short IsInfoScreen(void);
TQ_API short IsEditScreenForm(void); /* types Home (and End on low forms) */
TQ_API short FormAllowsInput(void);
TQ_API short FormHasFields(void);
TQ_API short FormHasSingleField(void); /* types Home and End */
TQ_API short FormHasMultipleFields(void);
TQ_API short FormHeight(void);

/* List mode bits: 1 steps through a list with Down instead of typing the item, 2 searches
 * from the highlighted item instead of the first. A search ends where the highlight stops
 * or a text seen before comes back (a list that wraps round is searched once), and after
 * at most 10000 items or pages. */
TQ_API void tqSetListMode(unsigned short mode);
TQ_API unsigned short tqGetListMode(void);
TQ_API short tqSelectList(const char *portal, const char *item);
TQ_API short tqPositionList(const char *portal, const char *item);
TQ_API short tqListContainsItem(const char *portal, const char *item);
TQ_API short tqListContainsItemNoRestore(const char *portal, const char *item);
/* Item lists end with a null pointer. */
TQ_API short tqListContainsAllItems(const char *portal, ...);
TQ_API short tqListContainsAllPhrases(const char *portal, ...);
TQ_API short tqListContainsAnyItem(const char *portal, ...);
TQ_API short tqListContainsAnyPhrase(const char *portal, ...);
TQ_API short tqGetAssocListData(const char *portal, const char *item, char *buffer);
TQ_API short tqGetAssocReverseVideoText(const char *portal, char *buffer);
TQ_API short tqListItemIsMarked(const char *portal, const char *item);
TQ_API short MarkListItem(const char *item);
TQ_API short tqMark(const char *portal, ...);
TQ_API short Mark(const char *portal, ...);
TQ_API short tqMultipleSelect(const char *portal, ...);
TQ_API short MultipleSelect(const char *portal, ...);
TQ_API short ListItemsAreMarked(void);
TQ_API short tqListHasMarkedItems(const char *portal);
TQ_API short tqGetColumnOffsets(const char *portal, const char *heading, short *start, short *end);
TQ_API short tqColumnContainsItem(const char *portal, const char *heading, const char *item);
TQ_API short tqPositionListColumn(const char *portal, const char *heading, const char *item);
TQ_API short tqSelectListColumn(const char *portal, const char *heading, const char *item);
TQ_API short tqGetColumnText(const char *portal, const char *heading, char *buffer, short size);

/* A choice field that never shows the wanted value fails with error 1046 once its values
 * come round again; clearing a field erases at most 512 times. */
TQ_API short tqIsCurrentFieldLabel(const char *portal, const char *label);
TQ_API short tqTryToPutCursorAtField(const char *portal, const char *label);
TQ_API short tqPutCursorAtField(const char *portal, const char *label);
TQ_API short tqFormContainsField(const char *portal, const char *label);
TQ_API short tqGetFieldValue(const char *portal, const char *label, char *buffer);
TQ_API short tqFieldContainsValue(const char *portal, const char *label, const char *value);
TQ_API short tqSetFieldValue(const char *portal, const char *label, const char *value,
                             const char *expected);
TQ_API short tqClearField(const char *portal);
TQ_API short tqSetEditScreenText(const char *portal, ...); /* lines, then null */
TQ_API short SetEditScreenText(const char *portal, ...);

TQ_API short tqEscapePortal(const char *portal);
TQ_API short tqAbortPortal(const char *portal);
TQ_API short tqEscapeMenuUtility(const char *portal);
TQ_API short tqAbortUtility(void);
TQ_API short tqMenuTypeInt(const char *portal, unsigned int key);
TQ_API short tqMenuShiftTypeInt(const char *portal, unsigned short shift, unsigned int key);
TQ_API short tqMenuType(const char *portal, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short WindowType(const char *portal, const char *format, ...) TQ_PRINTF(2, 3);

/* ---- keystrokes --------------------------------------------------------------------- */
/* Shift flags: 0x01 Shift, 0x02 the other Shift, 0x04 Ctrl, 0x08 Alt, 0x40 Caps Lock. */
typedef void (*TQSLAVEFUNC)(void);

TQ_API short tqType(const char *format, ...) TQ_PRINTF(1, 2);       /* at most 120 characters */
TQ_API short tqSimpleType(const char *format, ...) TQ_PRINTF(1, 2); /* no screen fetched */
TQ_API short tqEnter(const char *text);
TQ_API short tqTypeInt(unsigned int key);
TQ_API short tqSimpleTypeInt(unsigned int key);
TQ_API short tqShiftTypeInt(unsigned short shift, unsigned int key);
TQ_API short tqSimpleShiftTypeInt(unsigned short shift, unsigned int key);
TQ_API short tqMultipleTypeInt(unsigned int key, short count); /* count at most 120 */
TQ_API short tqDelayTypeInt(unsigned int key, unsigned int milliseconds);
TQ_API short tqSetTerminateString(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short tqSetSlaveKeyboardMode(short mode);
TQ_API short tqGetSlaveKeyboardMode(void);
TQ_API short tqSetSlaveHardwareDelay(int delay);
TQ_API int tqGetSlaveHardwareDelay(void);
TQ_API short tqSetShiftState(unsigned short shift_state);
TQ_API short tqSetDelayTime(unsigned int milliseconds);
TQ_API unsigned int tqGetDelayTime(void);
/* The slave lists end with -1. */
TQ_API short tqExecuteAllSlaves(TQSLAVEFUNC function);
TQ_API short tqExecuteSelectedSlaves(TQSLAVEFUNC function, ...);
TQ_API short tqSyncTypeInt(const char *name, unsigned int key);
TQ_API short tqSyncTypeIntSelectedSlaves(const char *name, unsigned int key, int lead, ...);

/* ---- slave directory ---------------------------------------------------------------- */
TQ_API short tqRegisterSlave(const char *identifier, const char *short_name, const char *os,
                             const char *shell_version, const char *driver, const char *field);
TQ_API short tqRegisterSlaveName(const char *identifier, const char *full_name);
TQ_API short tqDeRegisterSlave(short index);
TQ_API short DeRegisterAllSlaves(void);
TQ_API short tqGetSlaveInfo(short index, char *identifier, char *short_name, char *os,
                            char *shell_version, char *driver, char *field);
TQ_API short tqSetSlavePassword(short index, const char *password);
TQ_API short tqGetSlavePassword(short index, char *password);
TQ_API short tqGetSlaveName(short index, char *full_name);
TQ_API short tqTryToGetNextSlaveID(short after, const char *identifier, const char *short_name,
                                   const char *os, const char *shell_version,
                                   const char *driver, const char *field);
TQ_API short tqTryToGetFirstSlaveID(const char *identifier, const char *short_name,
                                    const char *os, const char *shell_version,
                                    const char *driver, const char *field);
TQ_API short tqGetNextSlaveID(short after, const char *identifier, const char *short_name,
                              const char *os, const char *shell_version, const char *driver,
                              const char *field);
TQ_API short tqGetFirstSlaveID(const char *identifier, const char *short_name, const char *os,
                               const char *shell_version, const char *driver,
                               const char *field);
TQ_API short tqTryToGetNextSlaveIDUsingName(short after, const char *name_pattern);
TQ_API short tqTryToGetFirstSlaveIDUsingName(const char *name_pattern);
TQ_API short tqSwitchSlave(short index);
TQ_API short tqGetCurrentSlaveID(void);
TQ_API short tqGetSlaveType(void);
TQ_API short tqAttachSlave(const char *name_pattern);
TQ_API short tqAttachSlaveWithPassword(const char *name_pattern, const char *password);
TQ_API short tqDetachSlave(const char *name_pattern);
TQ_API short tqLockSlaves(const char *name_pattern, short count, short force);
TQ_API short tqTimeOutLockSlaves(const char *name_pattern, short count, short seconds);
TQ_API short tqUnlockSlave(short index);
TQ_API short tqUnlockSlaves(void);
TQ_API short tqTurnOnSAP(const char *identifier);
TQ_API short tqTurnOffSAP(const char *identifier);
TQ_API short tqChangeSAPStr(const char *new_name);

/* ---- server consoles ---------------------------------------------------------------- */
/* Console screens of slave types 3 and 7.  A screen is named by its name, its module and
 * its engine (0: any); a null or empty name names any.  Each screen keeps its own portal
 * stack, restored when the library switches back to it. */
TQ_API short tqScreenExists(const char *screen_name);
TQ_API short tqScreenAndZVXExist(const char *screen_name, const char *module_name);
/* The slave's answer: 1 the screen exists, 0 it does not; -1 when the query failed. */
TQ_API short tqScreenExistsOnEngine(const char *screen_name, const char *module_name,
                                    short engine);
TQ_API short tqSwitchScreen(const char *screen_name);
TQ_API short tqSwitchScreenAndZVX(const char *screen_name, const char *module_name);
TQ_API short tqSwitchToScreenOnEngine(const char *screen_name, const char *module_name,
                                      short engine);
TQ_API short tqActivateScreenAndZVX(const char *screen_name, const char *module_name);
TQ_API short tqActivateScreenOnEngine(const char *screen_name, const char *module_name,
                                      short engine);
/* Buffers of 80 and 21 bytes (either may be null); the engine shown goes to *engine. */
TQ_API short tqNextScreen(char *screen_name, char *module_name);
TQ_API short tqNextScreenAndEngine(char *screen_name, char *module_name, short *engine);
/* Module and protocol commands: 0, or -1 with the slave's own error number (tqGetErrno). */
TQ_API short tqLoadZVX(const char *command);
TQ_API short tqUnloadZVX(const char *command);
TQ_API short tqBindProtocol(const char *command);
TQ_API short tqUnbindProtocol(const char *command);
TQ_API short tqRebootSlave(void); /* workstations only; ends the connection */

/* ---- defined windows and text search ----------------------------------------------- */
/* A rectangle reaching past the screen is cut at its edges (one wholly outside is empty). */
TQ_API void tqDefineWindow(unsigned short x, unsigned short y, unsigned short width,
                           unsigned short height);
TQ_API void tqDefWindowRelCursor(short lines);
TQ_API short tqTryToDefWindowBetweenPrompts(void);
TQ_API short tqDefineWindowBetweenPrompts(void);
TQ_API short tqDefineWindowHandle(unsigned short x, unsigned short y, unsigned short width,
                                  unsigned short height);
TQ_API short tqUndefineWindowHandle(short handle);
TQ_API short tqDefineWinHandleBetweenPrompts(void);
TQ_API char *tqGetDefinedWindowText(short handle);
TQ_API char *tqGetDefinedWindowSubText(short handle, char *buffer, short size, const char *start,
                                       const char *end);
/* Searches give 1 (found), 0 (not found) or -1; a text with "*", "?" or "\n" is a pattern. */
TQ_API short tqDefinedWindowContainsString(short handle, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short tqWindowContainsString(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short tqWindowContainsPhrase(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short tqScreenContainsString(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short tqScreenContainsPhrase(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short ScreenContainsString(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short ScreenContainsPhrase(const char *format, ...) TQ_PRINTF(1, 2);
TQ_API short EquivalentWindow(const char *text, const char *pattern, short line_width,
                              short line_mode, int *text_count, int *pattern_count);

/* ---- waiting ------------------------------------------------------------------------ */
TQ_API void tqSetTimeOut(unsigned short seconds); /* initially 10 */
TQ_API unsigned short tqGetTimeOut(void);
TQ_API short tqWaitForScreen(const char *text, unsigned short seconds);
TQ_API short tqWaitUntilGone(const char *text, unsigned short seconds);
TQ_API short tqCmdTypeInt(const char *prompt, unsigned int key);
TQ_API short tqCmdType(const char *prompt, const char *format, ...) TQ_PRINTF(2, 3);

/* ---- snap files ---------------------------------------------------------------------- */
/* A snap file holds reference screens and windows, numbered from 0, each with the actual
 * screen of its last comparison beside it.  Attribute buffers hold the library's layout
 * (tqGetScreenAttributes): when attributes take 2 or 4 bytes a cell, a record written with
 * attributes has blocks of text length x attribute width bytes, so read buffers must be that
 * large.  A failed comparison writes the two screens side by side into a text file next to
 * the log and names it in the error line. */
TQ_API short tqCreateSnapFile(const char *file_name);
TQ_API short tqWriteWindowToFile(const char *file_name, short screen_number,
                                 const char *reference_text, const char *actual_text,
                                 const unsigned char *reference_attributes,
                                 const unsigned char *actual_attributes, unsigned char x,
                                 unsigned char y, unsigned char width, unsigned char height);
TQ_API short tqReadWindowFromFile(const char *file_name, short screen_number,
                                  char *reference_text, char *actual_text,
                                  unsigned char *reference_attributes,
                                  unsigned char *actual_attributes, int buffer_size,
                                  unsigned char *x, unsigned char *y, unsigned char *width,
                                  unsigned char *height);
TQ_API short tqDeleteScreen(const char *file_name, short screen_number);
TQ_API short tqGetNextValidScreenNum(const char *file_name, short screen_number);
TQ_API short tqGetPrevValidScreenNum(const char *file_name, short screen_number);
TQ_API short tqCompareWithScreenFromFile(const char *file_name, short screen_number, short quit,
                                         short attributes);
TQ_API short tqCompareWithWindowFromFile(const char *file_name, short screen_number, short quit,
                                         short attributes);
TQ_API short tqWaitForSyncScreen(const char *file_name, short screen_number, short attributes,
                                 short tries);
TQ_API short tqWaitForSyncWindow(const char *file_name, short screen_number, short attributes,
                                 short tries);
/* origin: 0 start, 1 current position, 2 end */
TQ_API short MyRead(int fd, void *buffer, unsigned int count, const char *file_name);
TQ_API short MyWrite(int fd, const void *buffer, unsigned int count, const char *file_name);
TQ_API short MySeek(int fd, long offset, short origin, const char *file_name);

/* ---- config tables: tqconfig.h ------------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* TQMASTER_H */
