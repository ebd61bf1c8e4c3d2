/* The demonstration applications' options, log lines and message loop. */
#include "app_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Null until app_start opens the log; app_log drops every line while it is null, and app_exit
   closes it and sets it back to null. */
static FILE *log_file;

/* Finds "/NAME" as a word and copies the word after it (quotes removed) into `value`. */
static int find_option(LPCSTR cmd_line, const char *name, char *value, size_t size) {
    /* A null command line is read as empty, so the loop never runs and the result is 0. */
    const char *p = cmd_line ? cmd_line : "";
    size_t name_length = strlen(name);
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char *word = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        /* The word must be "/" followed by exactly `name`, compared with case. For "/delay 500"
           and name "delay", p - word - 1 is 5, the same as strlen("delay"). A word that does not
           match has already been skipped, so the scan goes on from the next blank. */
        if (word[0] != '/' || (size_t)(p - word - 1) != name_length ||
            strncmp(word + 1, name, name_length) != 0)
            continue;
        while (*p == ' ' || *p == '\t') ++p;
        size_t n = 0;
        /* A quoted value runs to the closing quote or the end of the line, and may hold blanks. An
           unquoted value ends at the next blank. */
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                if (n + 1 < size) value[n++] = *p;
        } else {
            for (; *p && *p != ' ' && *p != '\t'; ++p)
                if (n + 1 < size) value[n++] = *p;
        }
        /* Characters beyond size - 1 are dropped, so the value is cut short but always terminated.
           Only the first "/NAME" counts; if its value is empty, the result is 0 and no later one
           is tried. */
        value[n] = 0;
        return n > 0;
    }
    return 0;
}

void app_start(LPCSTR cmd_line) {
    char path[4096];
    /* Without "/log", or with an empty value, log_file stays null and logging is off. */
    if (!find_option(cmd_line, "log", path, sizeof path)) return;
    /* The file is opened for appending, so runs that name the same file add their lines one after
       another. */
    log_file = fopen(path, "a");
    /* One write per line: a line is written whole even while a test reads the file. */
    if (log_file) setvbuf(log_file, NULL, _IOFBF, 8192);
}

int app_option_int(LPCSTR cmd_line, const char *name, int fallback) {
    char text[32];
    if (!find_option(cmd_line, name, text, sizeof text)) return fallback;
    char *end;
    /* Empty text, trailing characters ("5s"), negative numbers and anything above 86,400,000 (one
       day in milliseconds) all give `fallback`. The overflow value LONG_MAX is above that limit,
       so it does too. For example, "/delay 1500" gives 1500 and "/delay -1" gives the fallback. */
    long value = strtol(text, &end, 10);
    return *end == 0 && value >= 0 && value <= 24L * 3600 * 1000 ? (int)value : fallback;
}

void app_log(const char *format, ...) {
    if (!log_file) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    /* Formatting into one byte less keeps the text to at most 1022 characters, so the strcat below
       still fits the newline and terminator in the 1024 bytes. Longer lines are cut short. */
    vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    strcat(line, "\n");
    /* With the full buffering set in app_start, fputs then fflush hand the whole line to the file
       in one write. */
    fputs(line, log_file);
    fflush(log_file);
}

/* The handle is turned into an integer through uintptr_t so it can be printed with %08lx. */
unsigned long app_handle(HWND hwnd) { return (unsigned long)(uintptr_t)hwnd; }

static const char *list_code_name(WORD code) {
    switch (code) {
    case LBN_SELCHANGE: return "LBN_SELCHANGE";
    case LBN_DBLCLK: return "LBN_DBLCLK";
    case LBN_SELCANCEL: return "LBN_SELCANCEL";
    case LBN_SETFOCUS: return "LBN_SETFOCUS";
    case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
    default: return "other";
    }
}

static const char *combo_code_name(WORD code) {
    switch (code) {
    case CBN_SELCHANGE: return "CBN_SELCHANGE";
    case CBN_DBLCLK: return "CBN_DBLCLK";
    case CBN_SETFOCUS: return "CBN_SETFOCUS";
    case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
    case CBN_EDITCHANGE: return "CBN_EDITCHANGE";
    case CBN_EDITUPDATE: return "CBN_EDITUPDATE";
    case CBN_DROPDOWN: return "CBN_DROPDOWN";
    case CBN_CLOSEUP: return "CBN_CLOSEUP";
    case CBN_SELENDOK: return "CBN_SELENDOK";
    case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
    default: return "other";
    }
}

static const char *command_code_name(WPARAM wParam, LPARAM lParam) {
    /* An lParam of 0 means no control sent the command: a high word of 1 is an accelerator,
       anything else a menu. */
    if (lParam == 0) return HIWORD(wParam) == 1 ? "accelerator" : "menu";
    /* The same codes mean different things for list and combo boxes. */
    char class_name[16] = "";
    /* A class name longer than the buffer is cut short and matches neither name below. If the call
       fails the buffer stays empty. Either way the code is read through the button and edit table. */
    GetClassName((HWND)lParam, class_name, sizeof class_name);
    if (lstrcmpi(class_name, "ListBox") == 0) return list_code_name(HIWORD(wParam));
    if (lstrcmpi(class_name, "ComboBox") == 0) return combo_code_name(HIWORD(wParam));
    switch (HIWORD(wParam)) {
    case BN_CLICKED: return "BN_CLICKED";
    case BN_PAINT: return "BN_PAINT";
    case BN_HILITE: return "BN_HILITE";
    case BN_UNHILITE: return "BN_UNHILITE";
    case BN_DISABLE: return "BN_DISABLE";
    case BN_DOUBLECLICKED: return "BN_DOUBLECLICKED";
    case EN_SETFOCUS: return "EN_SETFOCUS";
    case EN_KILLFOCUS: return "EN_KILLFOCUS";
    case EN_CHANGE: return "EN_CHANGE";
    case EN_UPDATE: return "EN_UPDATE";
    case EN_ERRSPACE: return "EN_ERRSPACE";
    case EN_MAXTEXT: return "EN_MAXTEXT";
    case EN_HSCROLL: return "EN_HSCROLL";
    case EN_VSCROLL: return "EN_VSCROLL";
    default: return "other";
    }
}

static const char *system_command_name(WPARAM command) {
    /* The low four bits of a system command are masked off, so 0xF012 (a mouse move) is named
       SC_MOVE. */
    switch (command & 0xFFF0) {
    case SC_SIZE: return "SC_SIZE";
    case SC_MOVE: return "SC_MOVE";
    case SC_MINIMIZE: return "SC_MINIMIZE";
    case SC_MAXIMIZE: return "SC_MAXIMIZE";
    case SC_NEXTWINDOW: return "SC_NEXTWINDOW";
    case SC_PREVWINDOW: return "SC_PREVWINDOW";
    case SC_CLOSE: return "SC_CLOSE";
    case SC_VSCROLL: return "SC_VSCROLL";
    case SC_HSCROLL: return "SC_HSCROLL";
    case SC_MOUSEMENU: return "SC_MOUSEMENU";
    case SC_KEYMENU: return "SC_KEYMENU";
    case SC_ARRANGE: return "SC_ARRANGE";
    case SC_RESTORE: return "SC_RESTORE";
    case SC_TASKLIST: return "SC_TASKLIST";
    case SC_SCREENSAVE: return "SC_SCREENSAVE";
    case SC_HOTKEY: return "SC_HOTKEY";
    default: return "other";
    }
}

static const char *scroll_code_name(WORD code) {
    switch (code) {
    case SB_LINEUP: return "SB_LINEUP";
    case SB_LINEDOWN: return "SB_LINEDOWN";
    case SB_PAGEUP: return "SB_PAGEUP";
    case SB_PAGEDOWN: return "SB_PAGEDOWN";
    case SB_THUMBPOSITION: return "SB_THUMBPOSITION";
    case SB_THUMBTRACK: return "SB_THUMBTRACK";
    case SB_TOP: return "SB_TOP";
    case SB_BOTTOM: return "SB_BOTTOM";
    case SB_ENDSCROLL: return "SB_ENDSCROLL";
    default: return "other";
    }
}

static const char *parent_event_name(WORD event) {
    switch (event) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    default: return "other";
    }
}

void app_log_common(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        app_log("WM_COMMAND id=%u code=%u name=%s ctl=%08lx", (unsigned)LOWORD(wParam),
                (unsigned)HIWORD(wParam), command_code_name(wParam, lParam),
                app_handle((HWND)lParam));
        break;
    case WM_SYSCOMMAND:
        /* The casts through short make the coordinates signed, so a word of 0xFFFF prints as -1. */
        app_log("WM_SYSCOMMAND cmd=0x%04x name=%s x=%d y=%d", (unsigned)wParam,
                system_command_name(wParam), (int)(short)LOWORD(lParam),
                (int)(short)HIWORD(lParam));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        app_log("%s code=%u name=%s pos=%d ctl=%08lx",
                message == WM_HSCROLL ? "WM_HSCROLL" : "WM_VSCROLL", (unsigned)LOWORD(wParam),
                scroll_code_name(LOWORD(wParam)), (int)(short)HIWORD(wParam),
                app_handle((HWND)lParam));
        break;
    case WM_PARENTNOTIFY:
        /* The event is in the low word of wParam and the child's identifier in the high word. */
        app_log("WM_PARENTNOTIFY event=%s id=%u value=%lx", parent_event_name(LOWORD(wParam)),
                (unsigned)HIWORD(wParam), (unsigned long)lParam);
        break;
    default:
        break;
    }
}

int app_message_loop(void) {
    MSG msg;
    BOOL got;
    while ((got = GetMessage(&msg, NULL, 0, 0)) != 0) {
        /* GetMessage gives -1 on error, which ends the loop with code 1; it gives 0 on WM_QUIT,
           whose wParam holds the code from PostQuitMessage. */
        if (got == -1) return app_exit(1);
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return app_exit((int)msg.wParam);
}

int app_exit(int code) {
    /* The exit line is written before the file is closed. After this call, later app_log calls are
       dropped. */
    app_log("exit %d", code);
    if (log_file) fclose(log_file);
    log_file = NULL;
    return code;
}
