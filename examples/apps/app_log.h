/* What the demonstration applications share: their command-line options, the log file
 * with one line per event (formats in ids.h), and the message loop. */
#ifndef DEMO_APP_LOG_H
#define DEMO_APP_LOG_H

#include <windows.h>

/* Reads "/log FILE" from the command line and opens FILE for appending. Without it the
 * lines are dropped. */
void app_start(LPCSTR cmd_line);

/* The value of "/NAME N" on the command line, or `fallback`. */
int app_option_int(LPCSTR cmd_line, const char *name, int fallback);

/* Appends one line (a newline is added) and flushes it. */
void app_log(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Logs WM_COMMAND, WM_SYSCOMMAND, WM_HSCROLL, WM_VSCROLL and WM_PARENTNOTIFY; other
 * messages are left alone. */
void app_log_common(UINT message, WPARAM wParam, LPARAM lParam);

/* A handle as the log prints it. */
unsigned long app_handle(HWND hwnd);

/* GetMessage, TranslateMessage, DispatchMessage until WM_QUIT; logs "exit CODE" and
 * returns the code. */
int app_message_loop(void);

/* Logs "exit CODE" and returns `code`, for a program that ends without a loop. */
int app_exit(int code);

#endif /* DEMO_APP_LOG_H */
