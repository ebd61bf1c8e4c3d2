// The dialog item functions (texts, numbers, check states), dialog units and DefDlgProc.
#include "platform/win/client/dialogs/dialog_create.h"

#include "platform/win/client/gdi/text_measure.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace w32::controls {
// Declared here so that DefDlgProc below can forward to it.
LRESULT CALLBACK dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
}

extern "C" {

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int max) {
    // A null buffer or a size of zero or less is refused before anything is written; a missing
    // item leaves an empty string and returns 0.
    if (!text || max <= 0) return 0;
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(SendMessage(item, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(text)));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<BOOL>(SendMessage(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

// Leading and trailing blanks are allowed; anything else that is not a number fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    char text[64] = {};
    if (!GetDlgItem(dialog, id)) return 0;
    // Text longer than the 64-byte buffer arrives truncated by WM_GETTEXT, so it is judged on its
    // first 63 characters.
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    // A minus sign is taken only when is_signed; unsigned, "-5" fails at the digit check below.
    if (*p == '-' && is_signed) {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    unsigned long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Stopping as soon as the value passes 32 bits keeps the 64-bit accumulator from
        // overflowing.
        if (value > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    // A signed value may reach 2147483648 only when negative, so "-2147483648" is accepted and
    // "2147483648" is not.
    if (is_signed && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    // Negative values come back in two's complement: "-42" returns 0xFFFFFFD6.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    // Sixteen bytes hold the longest result, "-2147483648", with its terminator.
    char text[16];
    if (is_signed) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int checked) {
    if (first > last) return FALSE;
    // Ids with no item are skipped rather than failing the call.
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(dialog, id)) SendMessage(item, BM_SETCHECK, id == checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect || !IsWindow(dialog)) return FALSE;
    *rect = w32::client::dialog_units_to_pixels(*rect);
    return TRUE;
}

LONG GetDialogBaseUnits(void) {
    SIZE base = w32::client::dialog_base_units();
    // Width goes in the low word and height in the high word.
    return MAKELONG(base.cx, base.cy);
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    return w32::controls::dialog_class_proc(dialog, msg, wp, lp);
}

}  // extern "C"
