// Moving the highlight of a menu or list to an item, and what the list operations share:
// the list mode, the highlighted text and the report title of a portal.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace tq::screen::formity {

inline constexpr unsigned kStepThroughList = 1;  // list mode: Down instead of type-ahead
inline constexpr unsigned kStartWhereShown = 2;  // list mode: no jump to the first item

// A list that keeps showing new texts is searched over at most this many items (or pages,
// or values of a choice field) and then counts as ended.
inline constexpr int kMaxListSteps = 10000;

enum class Found { kFound, kNotFound, kFailed };

// Moves the highlight of the current portal to the item (compared ignoring case), then
// types `key` unless it is negative.
Found position_on_item(const std::string &item, int key);

// Positions as tqPositionList does: not found is message 36 and error 1021; 0 or -1.
short position_or_fail(const char *portal, const std::string &item, int key);

// The highlighted text of the current portal, or none after a typing failure.
bool highlighted_text(std::string &text);

// The texts of a caller's argument list up to its null.
std::vector<std::string> item_list(va_list args);

// Defines the exported `short name(const char *portal, ...)` whose texts end with a null:
// it collects them and returns `work(portal, texts)` under the library call lock.
#define TQ_PORTAL_TEXTS_CALL(name, work)                                                \
    short name(const char *portal, ...) {                                               \
        tq::LibraryCall call;                                                           \
        va_list args;                                                                   \
        va_start(args, portal);                                                         \
        std::vector<std::string> texts = tq::screen::formity::item_list(args);          \
        va_end(args);                                                                   \
        return work(portal, texts);                                                     \
    }

// The title a failure names: the caller's, or the current portal's when it gave none.
std::string report_title(const char *portal);

}  // namespace tq::screen::formity
