/*
 * tqcompat.h - the older names of the master runtime library (libtqmaster.so), for test
 * programs written against them.  Each is a thin wrapper over the tq function it names;
 * results, messages and error numbers are those of that function.
 *
 * Formatted texts are formatted into a 512-byte buffer first (longer texts are cut) and
 * then typed or searched as they stand.  Client functions take a slave's advertised name
 * (a pattern, as tqAttachSlave takes) instead of an index: an empty name fails with error
 * 1096, a name no registered slave has with 1115, a slave that cannot be made current with
 * 1116.
 *
 * Old key codes: TypeKey and ClientTypeKey take the key codes of the older API, 256 to 358
 * (OLD_KEY_FIRST to OLD_KEY_LAST); codes up to 255 are characters, codes above 358 are
 * typed unchanged.  256-267 F1-F12, 268-279 Shift+F1-F12, 280-291 Ctrl+F1-F12, 292-303
 * Alt+F1-F12, 304-312 Alt+1-9, 313-315 Alt+0, Alt+-, Alt+=, 316-325 Home, Up, PgUp, Left,
 * Right, End, Down, PgDn, Ins, Del, 326-332 Ctrl+PrtSc, Ctrl+Left, Ctrl+Right, Ctrl+End,
 * Ctrl+PgDn, Ctrl+Home, Ctrl+PgUp, 333-358 Alt+A-Z.
 */
#ifndef TQCOMPAT_H
#define TQCOMPAT_H

#include "tqmaster.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OLD_KEY_FIRST 256
#define OLD_KEY_LAST 358

/* ---- console screens, modules and protocols ------------------------------------------ */
TQ_API short RegisterScreen(const char *screen_name);
TQ_API short RegisterScreenAndZVX(const char *screen_name, const char *module_name);
TQ_API short LoadZVX(const char *command);
TQ_API short UnLoadZVX(const char *command);
TQ_API short BindProtocol(const char *command);
TQ_API short UnBindProtocol(const char *command);
TQ_API short RegisterCTestScriptZVX(const char *script); /* does nothing; 0 */

/* ---- options -------------------------------------------------------------------------- */
/* GetMessageText is declared in tqmaster.h. */
TQ_API short GetReturnCodeOption(void);       /* 1 when errors return instead of ending */
TQ_API short SetReturnCodeOption(short option); /* 1: errors return silently; else end */
TQ_API short SetScreenHook(short install);    /* 1: FormityHook; else no hook */
TQ_API short GetScreenHook(void);

/* ---- typing on the current console ----------------------------------------------------- */
/* Modes: 0 types the text at once, 1 (and any mode but 0 and 2) lets the slave look at fewer
 * keys at a time (peek count 20), 2 types key by key with TypeKey mode 2, stopping at the
 * first key that fails.  Console slaves only (error 1012). */
TQ_API short Type(short mode, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short TypeKey(short mode, unsigned int old_key);

/* ---- clients, by advertised name -------------------------------------------------------- */
TQ_API char *AttachClient(const char *name); /* the slave's full name, or null */
TQ_API short DisconnectFromClient(const char *name);
TQ_API char *GetClientScreenText(const char *name);
TQ_API short ClientScreenContainsPhrase(const char *name, const char *format, ...)
    TQ_PRINTF(2, 3);
TQ_API short ClientScreenContainsString(const char *name, const char *format, ...)
    TQ_PRINTF(2, 3);
TQ_API short ClientType(const char *name, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short ClientTypeKey(const char *name, unsigned int old_key);

/* ---- windows, portals, lists and fields ------------------------------------------------ */
/* The functions of tqmaster.h they resemble: a title selects a portal as `portal` does
 * there; CmdTypeKey and WindowTypeKey take the key codes of keys.h. */
TQ_API short AbortWindow(const char *title);              /* tqAbortPortal */
TQ_API short CheckTitle(const char *title);               /* tqCheckPortalTitle */
TQ_API short CmdType(const char *prompt, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short CmdTypeKey(const char *prompt, unsigned int key); /* tqCmdTypeInt */
TQ_API short DefineWindow(unsigned short x, unsigned short y, unsigned short width,
                          unsigned short height); /* tqDefineWindowHandle */
TQ_API short DefineWindowBetweenPrompts(void);    /* tqDefineWinHandleBetweenPrompts */
TQ_API short DefinedWindowContainsPhrase(short handle, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short DefinedWindowContainsString(short handle, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short EscapeFromWindow(const char *title); /* tqEscapePortal */
TQ_API short FieldContainsValue(const char *title, const char *label, const char *value);
TQ_API char *GetDefinedWindowSubText(short handle, char *buffer, short size, const char *start,
                                     const char *end);
TQ_API char *GetDefinedWindowText(short handle);
TQ_API short GetReverseVideoText(const char *title, char *buffer);
TQ_API char *GetScreenSubText(char *buffer, short size, const char *start, const char *end);
TQ_API char *GetScreenText(void);
TQ_API short PositionInWindow(const char *title, const char *item); /* tqPositionList */
TQ_API short PutCursorAtField(const char *title, const char *label);
TQ_API short SelectFromWindow(const char *title, const char *item); /* tqSelectList */
TQ_API short SetFieldValue(const char *title, const char *label, const char *value,
                           const char *expected);
TQ_API short TryToPutCursorAtField(const char *title, const char *label);
TQ_API short UnDefineWindow(short handle);                         /* tqUndefineWindowHandle */
TQ_API short WindowContainsField(const char *title, const char *label); /* tqFormContainsField */
TQ_API short WindowContainsPhrase(const char *title, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short WindowContainsString(const char *title, const char *format, ...) TQ_PRINTF(2, 3);
TQ_API short WindowTypeKey(const char *title, unsigned int key); /* tqMenuTypeInt */

/* ---- error lines ------------------------------------------------------------------------ */
/* The text (at most 511 characters) goes to the error output; a screen flag adds the
 * slave's screen, a quit flag ends the program (tqMasterQuit(1)).  Two arguments are
 * ignored.  LogClientError first makes the named slave current when it shows the screen. */
TQ_API short LogError(const char *format, int unused1, int screen_flag, int unused2,
                      int quit_flag, ...) TQ_PRINTF(1, 6);
TQ_API short LogClientError(const char *name, const char *format, int unused1, int screen_flag,
                            int unused2, int quit_flag, ...) TQ_PRINTF(2, 7);

#ifdef __cplusplus
}
#endif

#endif /* TQCOMPAT_H */
