// Typing: grType, grTypeInt and grShiftTypeInt queue the key table's events for the text
// or code and play them into the window that has the focus.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/playback.h"
#include "wyndrack/reporting.h"
#include "wyndrack/window_facts.h"

namespace wr {
namespace {

constexpr std::size_t kTypeBufferSize = 300;

short fail_queue(QueueStatus status, int code) {
    library().playback.keys.clear();
    if (status == QueueStatus::full)
        return fail_with_report(1015, "Attempt to type too many characters");
    return fail_with_report(1103, "Unknown character %d", code);
}

short require_focus() {
    if (grQueryFocus()) return 0;
    return fail_with_report(1097, "Expected some window to have the focus");
}

// The focus must be in the window of that text: the focus window itself or an ancestor
// with that (non-empty) text.
short require_focus_in(const char* window_text_wanted) {
    HWND focus = grQueryFocus();
    for (HWND w = focus; w; w = GetParent(w)) {
        std::string text = window_text(w);
        if (!text.empty() && text == window_text_wanted) return 0;
    }
    return fail_with_report(1098, "Expected to be in window \"%s\"", printable(window_text_wanted));
}

short type_formatted(const char* window_text_wanted, const char* format, va_list args) {
    if (require_focus() != 0) return -1;
    if (!given(format)) return 0;
    if (given(window_text_wanted) && require_focus_in(window_text_wanted) != 0) return -1;
    std::array<char, kTypeBufferSize> text{};
    const int length = std::vsnprintf(text.data(), text.size(), format, args);
    // A text that does not fit the buffer needs more events than the queue holds anyway.
    if (length < 0 || static_cast<std::size_t>(length) >= text.size())
        return fail_queue(QueueStatus::full, 0);
    KeyQueue& queue = library().playback.keys;
    queue.clear();
    for (int i = 0; i < length; ++i) {
        const int code = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if (QueueStatus s = queue_code(queue, code, 0); s != QueueStatus::ok)
            return fail_queue(s, code);
    }
    return play_keys();
}

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

#define WR_TYPE_FUNCTION(name)                                                                \
    short name(const char* window_text_wanted, const char* format, ...) {                     \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        short result = type_formatted(window_text_wanted, format, args);                      \
        va_end(args);                                                                         \
        return result;                                                                        \
    }
WR_TYPE_FUNCTION(grType)
WR_TYPE_FUNCTION(_grType)
#undef WR_TYPE_FUNCTION

short grShiftTypeInt(const char* window_text_wanted, short shift_state, short code) {
    if (given(window_text_wanted) &&
        (require_focus() != 0 || require_focus_in(window_text_wanted) != 0))
        return -1;
    KeyQueue& queue = library().playback.keys;
    queue.clear();
    if (QueueStatus s = queue_shifted_code(queue, code, shift_state); s != QueueStatus::ok)
        return fail_queue(s, code);
    return play_keys();
}

short grTypeInt(const char* window_text_wanted, short code) {
    return grShiftTypeInt(window_text_wanted, 0, code);
}

}  // extern "C"
