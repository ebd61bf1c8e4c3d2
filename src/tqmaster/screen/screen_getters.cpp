// The exported getters of the screen image and the screen hook.
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"

namespace {

// Every getter below reads and writes this one shared screen state of the master, so each sees
// what the last reception left.
auto &image() {
    return tq::master().screen;
}

// Before the first screen there is no text: callers still get a string to read.
char empty_text[1] = "";

}  // namespace

extern "C" {

char *tqGetScreenText(void) {
    tq::LibraryCall call;
    // An empty text means no image has been built yet or the last sizing ran out of memory;
    // callers then get the one-byte empty string, never null.
    return image().text.empty() ? empty_text : image().text.data();
}

unsigned char *tqGetScreenAttributes(void) {
    tq::LibraryCall call;
    auto &screen = image();
    // With no attribute buffer the width is set back to 1 and null is returned; only the text
    // getters fall back to an empty string.
    if (screen.attributes.empty()) {
        screen.attribute_width = 1;
        return nullptr;
    }
    return screen.attributes.data();
}

char *tqGetWindowText(void) {
    tq::LibraryCall call;
    return image().window_text.empty() ? empty_text : image().window_text.data();
}

unsigned char *tqGetWindowAttributes(void) {
    tq::LibraryCall call;
    auto &screen = image();
    if (screen.window_attributes.empty()) {
        screen.attribute_width = 1;
        return nullptr;
    }
    return screen.window_attributes.data();
}

unsigned short tqGetCursorX(void) {
    tq::LibraryCall call;
    return image().cursor_column;
}
unsigned short tqGetCursorY(void) {
    tq::LibraryCall call;
    return image().cursor_row;
}

short tqCursorIsAtPos(unsigned short column, unsigned short row) {
    tq::LibraryCall call;
    return image().cursor_column == column && image().cursor_row == row ? 1 : 0;
}

unsigned short tqGetSlaveRows(void) {
    tq::LibraryCall call;
    // Rows and columns pass the 256 limit of geometry_problem before an image is built, so the
    // cast keeps their value.
    return static_cast<unsigned short>(image().rows);
}
unsigned short tqGetSlaveColumns(void) {
    tq::LibraryCall call;
    return static_cast<unsigned short>(image().columns);
}
unsigned short tqGetSlaveVideoMode(void) {
    tq::LibraryCall call;
    return image().video_mode;
}
unsigned short tqBeepOccurred(void) {
    tq::LibraryCall call;
    return image().beep;
}

short tqInstallScreenHook(TQSCREENHOOK hook) {
    tq::LibraryCall call;
    image().hook = hook;
    // While a slave is connected, installing a hook fetches a screen at once, so the new hook can
    // run on it; otherwise nothing is fetched and 0 is returned.
    return tq::master().slaves.connected ? tqGetScreen() : 0;
}

}  // extern "C"
