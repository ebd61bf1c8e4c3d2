// Screen reception: request 3, the header, the keyboard file it names, the stream into the
// image, the workstation broadcast line and the screen hook. A reply that cannot be taken
// (a bad size or attribute width, runs past the image) is read to its end before it fails,
// so the next request and its reply stay in step.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/screen/screen_reception.h"
#include "tqmaster/screen/portal_stack.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/net/session_frame.h"
#include "tqmaster.h"
#include "tqmaster/core/keyboard_file.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/core/slave_directory.h"
#include "text/dbcs.h"
#include "tqmaster/screen/screen_header.h"
#include "tqmaster/screen/screen_image.h"
#include "tqmaster/screen/screen_stream.h"
#include "text/text_state.h"

namespace tq::screen {
namespace {

constexpr std::uint8_t kScreenRequest = net::frame::request::kScreen;
constexpr std::size_t kPasswordOffset = 2;
constexpr std::size_t kPasswordField = 48;
constexpr int kWorkstation = 2;
constexpr int kConsoleSlave = 3;
constexpr int kTerminalHost = 10;
constexpr std::size_t kMaxKeyboardName = 255;

auto &image() {
    return master().screen;
}

const SlaveRecord *current_record() {
    const auto &slaves = master().slaves;
    if (slaves.current < 0 || static_cast<std::size_t>(slaves.current) >= slaves.records.size())
        return nullptr;
    return &slaves.records[static_cast<std::size_t>(slaves.current)];
}

// The current slave's own password, else the default one.
std::string screen_password() {
    return slave_password(master().slaves.current);
}

NextPacket session_packets() {
    return []() -> const std::uint8_t * {
        if (ListenLoop() != 0) return nullptr;
        return session::reply_packet().data();
    };
}

// Reads a stream nobody will look at, to its end.
bool skip_stream(unsigned attribute_width) {
    return decode_screen_stream(session_packets(), {}, attribute_width, {}) !=
           StreamOutcome::kReceiveFailed;
}

short fail_malformed(const std::string &what) {
    const SlaveRecord *record = current_record();
    return fail_with(460, 1146, {record ? record->identifier.c_str() : "", what.c_str()});
}

// Reloads the keyboard table when the reply names another file than the last one. The name
// is only remembered once its table is loaded, so a failing name fails every reception.
keys::KeyboardLoad update_keyboard_table(const ScreenHeader &header, std::string &failed_name) {
    auto &keyboard = master().keyboard;
    if (!keyboard.file_name.empty() &&
        strcasecmp(keyboard.file_name.c_str(), header.keyboard_file.c_str()) == 0)
        return keys::KeyboardLoad::kLoaded;
    failed_name = header.keyboard_file.substr(0, kMaxKeyboardName);
    if (!header.keyboard_file_terminated) return keys::KeyboardLoad::kNotFound;
    auto result = keys::load_keyboard_file(failed_name, master().keyboard_table);
    if (result == keys::KeyboardLoad::kLoaded) keyboard.file_name = failed_name;
    return result;
}

// Spaces are the space constant, walked character by character like every screen text.
std::string without_trailing_spaces(std::string text) {
    text::strip_trailing_spaces(text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string without_leading_spaces(const std::string &text) {
    const char *space = text::text_state().chars.space.data();
    const char *p = text.c_str();
    while (*p && text::char_size(p) == std::strlen(space) && text::char_compare(p, space) == 0)
        p = text::next_char(p);
    return p;
}

void record_header_state(const ScreenHeader &header) {
    auto &screen = image();
    session::set_network_message(without_trailing_spaces(header.network_message).c_str());
    if (header.slave_type == kConsoleSlave) {
        screen.console_present = header.console_present != 0;
        screen.console_screen_name = header.console_screen_name;
        screen.console_module_name = header.console_module_name;
        screen.console_engine = header.console_engine;
    }
    text::set_lead_bytes_for_slave(header.slave_type, screen.machine_type);
    screen.beep = header.beep;
    auto &keyboard = master().keyboard;
    keyboard.mode = header.keyboard_mode;
    if (keyboard.mode == 1) keyboard.shift_state = header.shift_state;
}

// A console slave that could not show the requested screen says so in the status byte.
short check_console_status(const ScreenHeader &header) {
    if (header.slave_type != kConsoleSlave || header.console_status == 0) return 0;
    const auto &screen = image();
    const char *name =
        screen.console_screen_name.empty() ? "(null)" : screen.console_screen_name.c_str();
    const char *module =
        screen.console_module_name.empty() ? "(null)" : screen.console_module_name.c_str();
    short error = header.console_status == 1 ? 1009 : header.console_status == 3 ? 1148 : 1111;
    return fail_with(228, error, {name, module});
}

// A row ">> message (..." on a workstation's first or last row is a network broadcast: its
// text becomes the network message and Ctrl+Enter clears it on the slave.
bool take_broadcast_line() {
    const auto &screen = image();
    if (screen.text.empty() || screen.rows <= 0 || screen.columns <= 0) return false;
    std::size_t columns = static_cast<std::size_t>(screen.columns);
    std::size_t last_row = static_cast<std::size_t>(screen.rows) - 1;
    for (std::size_t row : {std::size_t{0}, last_row}) {
        std::string line(screen.text.data() + row * columns, columns);
        auto open = line.find('(');
        if (line.rfind(">>", 0) == 0 && open != std::string::npos) {
            std::string message = without_leading_spaces(line.substr(2, open - 2));
            session::set_network_message(without_trailing_spaces(message).c_str());
            tqSimpleShiftTypeInt(4, 10);
            return true;
        }
        if (last_row == 0) break;
    }
    return false;
}

short run_screen_hook() {
    auto &screen = image();
    if (!screen.hook) return 0;
    screen.hook_failed = false;
    screen.hook();
    return screen.hook_failed ? -1 : 0;
}

}  // namespace

short receive_screen_from_header() {
    ScreenHeader header = parse_screen_header(session::reply_packet());
    if (header.protocol_mark != kProtocolMark) {
        // The slave speaks another protocol: nothing it sends can be trusted any more.
        log_error_message(false, 442, {});
        tqMasterQuit(1);
        return -1;
    }
    if ((header.slave_type == kConsoleSlave || header.slave_type == kTerminalHost) &&
        header.password_flag != 0)
        return fail_with(407, 1140);  // such a reply is the header alone

    std::string keyboard_name;
    keys::KeyboardLoad keyboard = update_keyboard_table(header, keyboard_name);
    master().slaves.slave_type = header.slave_type;
    if (has_no_text_screen(header.slave_type)) {
        if (keyboard != keys::KeyboardLoad::kLoaded)
            return keys::report_keyboard_failure(keyboard, keyboard_name);
        return 0;
    }

    auto &screen = image();
    bool text_mode = is_text_mode(header.video_mode);
    ImageGeometry geometry = image_geometry(header);
    std::string problem = text_mode ? geometry_problem(geometry) : std::string();
    if (!problem.empty() || keyboard != keys::KeyboardLoad::kLoaded) {
        if (text_mode && !skip_stream(geometry.attribute_width)) return -1;
        if (keyboard != keys::KeyboardLoad::kLoaded)
            return keys::report_keyboard_failure(keyboard, keyboard_name);
        return fail_malformed(problem);
    }

    if (header.slave_type == kWorkstation) screen.machine_type = header.machine_type;
    screen.video_mode = header.video_mode;
    screen.text_mode = text_mode;
    if (text_mode) {
        if (!size_image(geometry)) {
            skip_stream(geometry.attribute_width);
            return -1;
        }
        screen.cursor_column = header.cursor_column;
        screen.cursor_row = header.cursor_row;
    }
    record_header_state(header);

    if (text_mode) {
        auto outcome = decode_screen_stream(session_packets(), attribute_cells(),
                                            geometry.attribute_width, text_cells());
        if (outcome == StreamOutcome::kReceiveFailed) return -1;
        terminate_text();
        if (outcome == StreamOutcome::kOverrun)
            return fail_malformed("screen stream runs past the " + std::to_string(geometry.rows) +
                                  " x " + std::to_string(geometry.columns) + " image");
    }
    if (check_console_status(header) != 0) return -1;
    if (text_mode && header.slave_type == kWorkstation && take_broadcast_line()) return 0;
    return run_screen_hook();
}

}  // namespace tq::screen

extern "C" short tqGetScreen(void) {
    tq::LibraryCall call;
    auto packet = tq::session::request_packet();
    std::fill_n(packet.begin() + tq::screen::kPasswordOffset, tq::screen::kPasswordField, 0);
    tq::put_text(packet, tq::screen::kPasswordOffset, tq::screen::screen_password(),
                 tq::screen::kPasswordField);
    tq::screen::formity::forget_hook_run();
    if (tq::session::send_request(tq::screen::kScreenRequest) != 0) return -1;
    if (ListenLoop() != 0) return -1;
    return tq::screen::receive_screen_from_header();
}
