// The older API's names for windows, portals, lists and fields: each calls the tq function
// of the screen side it resembles; formatted texts are formatted once and passed on as they
// stand.
#include <cstdarg>
#include <string>

#include "tqcompat.h"
#include "tqmaster/core/compat_text.h"
#include "tqmaster/core/lifecycle.h"

extern "C" {

short AbortWindow(const char *title) {
    tq::LibraryCall call;
    // The older API's window is a portal here: aborting a window aborts the portal of that title.
    return tqAbortPortal(title);
}

short CheckTitle(const char *title) {
    tq::LibraryCall call;
    return tqCheckPortalTitle(title);
}

// Only the format is expanded; the prompt passes unchanged and the text goes through "%s", so any
// '%' it holds is typed literally.
short CmdType(const char *prompt, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tqCmdType(prompt, "%s", text.c_str());
}

short CmdTypeKey(const char *prompt, unsigned int key) {
    // Unlike TypeKey and ClientTypeKey, no old-code mapping is applied: the key passes exactly as
    // given.
    tq::LibraryCall call;
    return tqCmdTypeInt(prompt, key);
}

short DefineWindow(unsigned short x, unsigned short y, unsigned short width,
                   unsigned short height) {
    tq::LibraryCall call;
    // The rectangle passes unchanged; the handle the call returns is what the Defined* functions
    // take.
    return tqDefineWindowHandle(x, y, width, height);
}

short DefineWindowBetweenPrompts(void) {
    tq::LibraryCall call;
    return tqDefineWinHandleBetweenPrompts();
}

// Phrase and String behave the same: both do one plain search for the formatted text.
short DefinedWindowContainsPhrase(short handle, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tqDefinedWindowContainsString(handle, "%s", text.c_str());
}

short DefinedWindowContainsString(short handle, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tqDefinedWindowContainsString(handle, "%s", text.c_str());
}

short EscapeFromWindow(const char *title) {
    tq::LibraryCall call;
    return tqEscapePortal(title);
}

short FieldContainsValue(const char *title, const char *label, const char *value) {
    tq::LibraryCall call;
    return tqFieldContainsValue(title, label, value);
}

char *GetDefinedWindowSubText(short handle, char *buffer, short size, const char *start,
                              const char *end) {
    tq::LibraryCall call;
    // The caller's buffer and size pass through; the library fills that buffer and returns its
    // result unchanged.
    return tqGetDefinedWindowSubText(handle, buffer, size, start, end);
}

char *GetDefinedWindowText(short handle) {
    tq::LibraryCall call;
    // The returned pointer comes straight from the library; this wrapper allocates nothing.
    return tqGetDefinedWindowText(handle);
}

short GetReverseVideoText(const char *title, char *buffer) {
    // The buffer passes through unchanged; its needed size is left to the library function.
    tq::LibraryCall call;
    return tqGetReverseVideoText(title, buffer);
}

char *GetScreenSubText(char *buffer, short size, const char *start, const char *end) {
    tq::LibraryCall call;
    return tqGetScreenSubText(buffer, size, start, end);
}

char *GetScreenText(void) {
    tq::LibraryCall call;
    return tqGetScreenText();
}

short PositionInWindow(const char *title, const char *item) {
    // A window item here means a list entry: positioning maps to the list call, as selection does
    // below.
    tq::LibraryCall call;
    return tqPositionList(title, item);
}

short PutCursorAtField(const char *title, const char *label) {
    tq::LibraryCall call;
    return tqPutCursorAtField(title, label);
}

short SelectFromWindow(const char *title, const char *item) {
    tq::LibraryCall call;
    // Selects the list entry of the portal with that title; the result is returned unchanged.
    return tqSelectList(title, item);
}

short SetFieldValue(const char *title, const char *label, const char *value,
                    const char *expected) {
    tq::LibraryCall call;
    // The value to set and the value expected pass through in that order.
    return tqSetFieldValue(title, label, value, expected);
}

short TryToPutCursorAtField(const char *title, const char *label) {
    // The "try" form is a separate library call from PutCursorAtField, not a wrapper around it.
    tq::LibraryCall call;
    return tqTryToPutCursorAtField(title, label);
}

short UnDefineWindow(short handle) {
    tq::LibraryCall call;
    // Takes a handle returned by DefineWindow or DefineWindowBetweenPrompts.
    return tqUndefineWindowHandle(handle);
}

short WindowContainsField(const char *title, const char *label) {
    tq::LibraryCall call;
    // A window holding a field maps onto the form test of the portal with that title.
    return tqFormContainsField(title, label);
}

short WindowContainsPhrase(const char *title, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    // Like the Defined* searches, the text is formatted once and then searched through "%s".
    return tqPortalContainsString(title, "%s", text.c_str());
}

short WindowContainsString(const char *title, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tqPortalContainsString(title, "%s", text.c_str());
}

short WindowTypeKey(const char *title, unsigned int key) {
    // Types the key into the menu of the portal with that title, again with no old-code mapping.
    tq::LibraryCall call;
    return tqMenuTypeInt(title, key);
}

}  // extern "C"
