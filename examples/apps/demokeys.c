/* demokeys: the "Key Logger", whose client window takes the focus and logs every key,
 * character, system key and system character with wParam and lParam, every mouse and
 * non-client mouse message with its point and hit code, and focus and activation changes
 * (formats in ids.h). Its loop calls TranslateMessage, so the character messages are the
 * layer's translation of the keys. */
#include <windows.h>

#include "app_log.h"
#include "ids.h"

/* The focus child, set only after the frame exists; frame_proc checks it because WM_SIZE and focus
   messages can reach the frame before then. */
static HWND client;

/* Returns NULL for any other message, which sends log_input on to the next table. */
static const char *key_message_name(UINT message) {
    switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_SYSCHAR: return "WM_SYSCHAR";
    default: return NULL;
    }
}

static const char *mouse_message_name(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    default: return NULL;
    }
}

static const char *nc_mouse_message_name(UINT message) {
    switch (message) {
    case WM_NCMOUSEMOVE: return "WM_NCMOUSEMOVE";
    case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
    case WM_NCLBUTTONUP: return "WM_NCLBUTTONUP";
    case WM_NCLBUTTONDBLCLK: return "WM_NCLBUTTONDBLCLK";
    case WM_NCRBUTTONDOWN: return "WM_NCRBUTTONDOWN";
    case WM_NCRBUTTONUP: return "WM_NCRBUTTONUP";
    case WM_NCRBUTTONDBLCLK: return "WM_NCRBUTTONDBLCLK";
    case WM_NCMBUTTONDOWN: return "WM_NCMBUTTONDOWN";
    case WM_NCMBUTTONUP: return "WM_NCMBUTTONUP";
    case WM_NCMBUTTONDBLCLK: return "WM_NCMBUTTONDBLCLK";
    default: return NULL;
    }
}

/* Codes not listed give "other", and log_input prints the number as well; HTERROR and
   HTTRANSPARENT are negative, hence the int. */
static const char *hit_name(int hit) {
    switch (hit) {
    case HTERROR: return "HTERROR";
    case HTTRANSPARENT: return "HTTRANSPARENT";
    case HTNOWHERE: return "HTNOWHERE";
    case HTCLIENT: return "HTCLIENT";
    case HTCAPTION: return "HTCAPTION";
    case HTSYSMENU: return "HTSYSMENU";
    case HTSIZE: return "HTSIZE";
    case HTMENU: return "HTMENU";
    case HTHSCROLL: return "HTHSCROLL";
    case HTVSCROLL: return "HTVSCROLL";
    case HTMINBUTTON: return "HTMINBUTTON";
    case HTMAXBUTTON: return "HTMAXBUTTON";
    case HTLEFT: return "HTLEFT";
    case HTRIGHT: return "HTRIGHT";
    case HTTOP: return "HTTOP";
    case HTTOPLEFT: return "HTTOPLEFT";
    case HTTOPRIGHT: return "HTTOPRIGHT";
    case HTBOTTOM: return "HTBOTTOM";
    case HTBOTTOMLEFT: return "HTBOTTOMLEFT";
    case HTBOTTOMRIGHT: return "HTBOTTOMRIGHT";
    case HTBORDER: return "HTBORDER";
    case HTCLOSE: return "HTCLOSE";
    case HTHELP: return "HTHELP";
    default: return "other";
    }
}

/* Logs the input and focus messages either window receives. */
static void log_input(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    /* Only the frame and the client use this, so any window that is not the client is the frame. */
    const char *where = hwnd == client ? "client" : "frame";
    const char *name;
    if ((name = key_message_name(message)) != NULL) {
        /* The DWORD cast keeps lParam to 32 bits, so it prints as exactly 8 digits. */
        app_log("%s wParam=0x%02lx lParam=0x%08lx", name, (unsigned long)wParam,
                (unsigned long)(DWORD)lParam);
    } else if ((name = mouse_message_name(message)) != NULL) {
        /* GET_X_LPARAM and GET_Y_LPARAM keep the sign, so points left of or above the window print
           negative. */
        app_log("%s x=%d y=%d keys=0x%04lx in=%s", name, GET_X_LPARAM(lParam),
                GET_Y_LPARAM(lParam), (unsigned long)wParam, where);
    } else if ((name = nc_mouse_message_name(message)) != NULL) {
        app_log("%s x=%d y=%d hit=%s(%d) in=%s", name, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                hit_name((int)wParam), (int)wParam, where);
    } else if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        /* wParam is the window losing or gaining the focus, and may be NULL. */
        app_log("%s other=%08lx in=%s", message == WM_SETFOCUS ? "WM_SETFOCUS" : "WM_KILLFOCUS",
                app_handle((HWND)wParam), where);
    } else if (message == WM_ACTIVATE) {
        /* The low word is the activation state, the high word is nonzero when the window is
           minimized, and lParam is the other window. */
        app_log("WM_ACTIVATE state=%u minimized=%u other=%08lx in=%s", (unsigned)LOWORD(wParam),
                (unsigned)HIWORD(wParam), app_handle((HWND)lParam), where);
    }
}

/* Logs the input line before the common one, then leaves all behaviour to DefWindowProc. */
static LRESULT CALLBACK client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    log_input(hwnd, message, wParam, lParam);
    app_log_common(message, wParam, lParam);
    /* A click in the window gives it the focus back. */
    if (message == WM_LBUTTONDOWN) SetFocus(hwnd);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

static LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    log_input(hwnd, message, wParam, lParam);
    app_log_common(message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
        /* Activation gives the frame the focus, which it passes on so that keys keep going to the
           client. */
        if (client) SetFocus(client);
        return 0;
    case WM_SIZE:
        /* lParam holds the new client width and height, so the client covers the frame's whole
           client area. */
        if (client) MoveWindow(client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

/* CS_DBLCLKS is needed for the double-click messages to be sent at all. */
static BOOL register_class(HINSTANCE instance, const char *name, WNDPROC proc) {
    WNDCLASS wc = {0};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd_line, int show) {
    (void)previous;
    app_start(cmd_line);
    if (!register_class(instance, DEMOKEYS_CLASS, frame_proc) ||
        !register_class(instance, DEMOKEYS_CLIENT_CLASS, client_proc))
        return app_exit(1);
    /* The frame is created hidden and shown only after its client exists. */
    HWND frame = CreateWindow(DEMOKEYS_CLASS, DEMOKEYS_TITLE, WS_OVERLAPPEDWINDOW, 30, 30, 400,
                              300, NULL, NULL, instance, NULL);
    if (!frame) return app_exit(1);
    RECT area;
    /* The client is sized here because the frame's WM_SIZE during creation found no client. */
    GetClientRect(frame, &area);
    client = CreateWindow(DEMOKEYS_CLIENT_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                          area.bottom, frame, (HMENU)(INT_PTR)IDC_KEYS_CLIENT, instance, NULL);
    if (!client) return app_exit(1);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    SetFocus(client);
    app_log("ready %08lx", app_handle(frame));
    return app_message_loop();
}
