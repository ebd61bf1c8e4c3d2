// Reading a screen reply's header. Each text stops at its NUL or at the start of the next
// field, whichever comes first, so a peer that leaves out a NUL cannot run a read on.
#include "tqmaster/screen/screen_header.h"

#include <strings.h>

#include "platform/net/session_frame.h"
namespace tq::screen {
namespace {

using namespace net::frame::header;

constexpr int kWorkstation = 2;

}  // namespace

// The network message and machine type are bounded by the offset of the next field, so a text
// without a NUL stops there instead of reading on.
ScreenHeader parse_screen_header(ConstPacketBytes p) {
    ScreenHeader h;
    h.status = p[kStatus];
    h.cursor_column = p[kCursorColumn];
    h.cursor_row = p[kCursorRow];
    h.video_mode = p[kVideoMode];
    h.console_status = p[kConsoleStatus];
    h.slave_type = p[kSlaveType];
    h.network_message = get_text(p, kNetworkMessage, kKeyboardFile - kNetworkMessage);
    h.password_flag = p[kPasswordFlag];
    h.keyboard_file = get_text(p, kKeyboardFile, kKeyboardFileField);
    // A name that fills its whole field found no NUL inside it, so it counts as unterminated and
    // the keyboard update treats it as not found.
    h.keyboard_file_terminated = h.keyboard_file.size() < kKeyboardFileField;
    h.machine_type = get_text(p, kMachineType, kConsolePresent - kMachineType);
    h.console_present = p[kConsolePresent];
    h.console_screen_name = get_text(p, kConsoleScreen, kConsoleScreenField);
    h.console_module_name = get_text(p, kConsoleModule, kConsoleModuleField);
    h.console_engine = p[kEngine];
    h.beep = p[kBeep];
    h.keyboard_mode = p[kKeyboardMode];
    h.shift_state = get_u16(p, kShiftState);
    h.attribute_width_byte = p[kAttributeWidth];
    h.rows = get_u16(p, kRows);
    h.protocol_mark = p[kMark];
    h.columns = get_u16(p, kColumns);
    return h;
}

bool is_text_mode(std::uint8_t video_mode) {
    return video_mode < 8 || video_mode == 34 || video_mode == 35 || video_mode == 39;
}

bool has_no_text_screen(int slave_type) {
    return slave_type == 5 || slave_type == 6 || slave_type == 9;
}

// These are the two tests receive_screen_from_header applies before reading a stream.
bool stream_follows(const ScreenHeader &header) {
    return !has_no_text_screen(header.slave_type) && is_text_mode(header.video_mode);
}

ImageGeometry image_geometry(const ScreenHeader &header) {
    ImageGeometry geometry;
    // Both must be nonzero: a header with 0 rows but 132 columns still gives 25 x 80.
    if (header.rows != 0 && header.columns != 0) {
        geometry.rows = header.rows;
        geometry.columns = header.columns;
    }
    // Any other slave type, or a workstation whose machine type is "IBM" in any case, keeps width
    // 1 whatever the byte says.
    if (header.slave_type == kWorkstation && strcasecmp(header.machine_type.c_str(), "IBM") != 0)
        geometry.attribute_width = header.attribute_width_byte;
    return geometry;
}

// Checks run in order and only the first problem is reported: width 3 with 300 rows gives
// "attribute width 3 (1, 2 or 4 expected)". Passing all three bounds cells() at 256 x 256 = 65536.
std::string geometry_problem(const ImageGeometry &geometry) {
    unsigned width = geometry.attribute_width;
    // A width of 0 is rejected too, so a workstation sending 0 fails here.
    if (width != 1 && width != 2 && width != 4)
        return "attribute width " + std::to_string(width) + " (1, 2 or 4 expected)";
    if (geometry.rows > kMaxRows)
        return std::to_string(geometry.rows) + " rows (at most " + std::to_string(kMaxRows) + ")";
    if (geometry.columns > kMaxColumns)
        return std::to_string(geometry.columns) + " columns (at most " +
               std::to_string(kMaxColumns) + ")";
    return {};
}

}  // namespace tq::screen
