// Window handles: numbered rectangles a test program defines once and reads on every new
// screen. A handle is its entry's index; an undefined entry is kept, with its text buffer,
// for the next definition. The handle operations work through the defined window.
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/defined_window.h"
#include "tqmaster/screen/text_search.h"

namespace tq::screen {
namespace {

auto &handles() {
    return master().screen.window_handles;
}

// The entry of a handle in use, or null after message 120 and error 1112.
WindowHandleEntry *checked_entry(short handle) {
    if (handle >= 0 && static_cast<std::size_t>(handle) < handles().size() &&
        handles()[static_cast<std::size_t>(handle)].in_use)
        return &handles()[static_cast<std::size_t>(handle)];
    fail_with(120, 1112);
    return nullptr;
}

WindowRect rect_of(const WindowHandleEntry &entry) {
    return {entry.x, entry.y, entry.width, entry.height};
}

// The first entry not in use, else a new one with a text buffer of the image's size.
short define_handle(const WindowRect &rect) {
    auto &table = handles();
    std::size_t index = 0;
    while (index < table.size() && table[index].in_use) ++index;
    try {
        if (index == table.size()) {
            WindowHandleEntry entry;
            entry.text.assign(std::max<std::size_t>(master().screen.text.size(), 1), '\0');
            table.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    auto &entry = table[index];
    entry.x = static_cast<unsigned>(rect.x);
    entry.y = static_cast<unsigned>(rect.y);
    entry.width = static_cast<unsigned>(rect.width);
    entry.height = static_cast<unsigned>(rect.height);
    entry.in_use = true;
    return static_cast<short>(index);
}

// Copies the window text into the entry's own buffer, which grows with the screen.
char *keep_window_text(WindowHandleEntry &entry) {
    const char *window = tqGetWindowText();
    std::size_t size = std::strlen(window) + 1;
    try {
        if (entry.text.size() < size) entry.text.resize(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    std::memcpy(entry.text.data(), window, size);
    return entry.text.data();
}

}  // namespace
}  // namespace tq::screen

namespace screen = tq::screen;

extern "C" {

short tqDefineWindowHandle(unsigned short x, unsigned short y, unsigned short width,
                           unsigned short height) {
    tq::LibraryCall call;
    return screen::define_handle({x, y, width, height});
}

short tqUndefineWindowHandle(short handle) {
    tq::LibraryCall call;
    tq::WindowHandleEntry *entry = screen::checked_entry(handle);
    if (!entry) return -1;
    entry->in_use = false;
    return 0;
}

short tqDefineWinHandleBetweenPrompts(void) {
    tq::LibraryCall call;
    bool had_window = screen::window_defined();
    screen::WindowRect saved = screen::defined_window();
    short handle = -1;
    if (tqDefineWindowBetweenPrompts() == 0) handle = screen::define_handle(screen::defined_window());
    if (had_window) screen::define_window(saved);
    return handle;
}

char *tqGetDefinedWindowText(short handle) {
    tq::LibraryCall call;
    tqSetErrno(0);
    tq::WindowHandleEntry *entry = screen::checked_entry(handle);
    if (!entry) return nullptr;
    return screen::with_window(screen::rect_of(*entry),
                               [entry] { return screen::keep_window_text(*entry); });
}

char *tqGetDefinedWindowSubText(short handle, char *buffer, short size, const char *start,
                                const char *end) {
    tq::LibraryCall call;
    tqSetErrno(0);
    tq::WindowHandleEntry *entry = screen::checked_entry(handle);
    if (!entry) return nullptr;
    return screen::with_window(screen::rect_of(*entry), [&] {
        return tqGetWindowSubText(buffer, size, start, end);
    });
}

short tqDefinedWindowContainsString(short handle, const char *format, ...) {
    tq::LibraryCall call;
    tq::WindowHandleEntry *entry = screen::checked_entry(handle);
    if (!entry) return -1;
    std::string text;
    va_list args;
    va_start(args, format);
    bool formatted = screen::format_search_text(text, format, args);
    va_end(args);
    if (!formatted) return -1;
    return screen::with_window(screen::rect_of(*entry),
                               [&text] { return screen::window_contains(text); });
}

}  // extern "C"
