// The master library's process-wide state, in one place. Every item the library keeps
// between calls lives in MasterState; modules reach it through master().
#pragma once

#include <array>
#include <chrono>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "platform/net/unique_fd.h"
#include "tqmaster.h"
#include "tqmaster/core/compat_state.h"
#include "tqmaster/core/console_screen_state.h"
#include "tqmaster/core/results_state.h"
#include "tqmaster/screen/formity_state.h"
#include "text/text_state.h"

namespace tq {

struct FileCloser {
    void operator()(std::FILE *f) const {
        if (f) std::fclose(f);
    }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct ReportingState {
    short error_mode = 1;
    short error_number = 0;
    std::FILE *log = nullptr;    // null: standard output
    std::FILE *error = nullptr;  // null: standard error
};

struct CatalogueSlot {
    UniqueFile file;               // open until read, unless kept in memory
    std::int32_t table_offset = -1;  // -1: free slot
    std::string path;
    std::vector<std::uint8_t> image;
    std::vector<std::uint16_t> unfit_messages;  // texts that do not fit their arguments
};

struct CatalogueState {
    bool initialised = false;
    bool keep_in_memory = false;
    std::array<CatalogueSlot, 5> slots;
};

struct StartupState {
    short argc = 0;
    char **argv = nullptr;
    std::string program_name;
    std::string start_time;
    TQQUITHOOK quit_hook = nullptr;
    const char *description = nullptr;
    std::string error_file_name;
    std::string log_file_name;
    std::string load_directory;
    bool load_directory_set = false;
    std::string default_password;
    std::string saved_directory;
    bool directory_saved = false;
    bool in_quit = false;
    bool comparison_failed = false;
    bool delete_logs = false;
    bool language_seen = false;
    bool base_directory_seen = false;
    bool error_file_seen = false;
    bool log_file_seen = false;
    bool work_directory_seen = false;
    bool node_file_seen = false;
    bool slave_seen = false;
    bool password_seen = false;
    std::string node_file_name;
    std::string affirmative_word;
    std::string negative_word;
};

// What belongs to the process rather than to one start-up (a restart keeps it): the
// handlers, the exit guard, Ctrl+C's request, and the lock that every exported call holds,
// so that a shutdown on the interrupt's thread never tears down what a call is using. The
// flags are read across threads.
struct ProcessState {
    std::recursive_mutex library_calls;
    bool handlers_installed = false;
    std::atomic<bool> quitting{false};     // a shutdown is running
    std::atomic<bool> interrupted{false};  // Ctrl+C asked for a shutdown
    std::atomic<bool> exited{false};
};

struct SlaveRecord {
    std::string identifier;
    std::string short_name;
    std::string os;
    std::string shell_version;
    std::string driver;
    std::string field;
    std::string full_name;
    std::string password;
    int current_screen = 0;
    int locked_by_this_program = 0;
    int state = 0;  // 0 in use, 1 deregistered, 2 locked during a running lock operation
};

struct SlaveDirectoryState {
    std::vector<SlaveRecord> records;
    short current = -1;
    short slave_type = 2;
    bool connected = false;
};

// A rectangle remembered under a window handle, and the window text it last read.
struct WindowHandleEntry {
    unsigned x = 0, y = 0, width = 0, height = 0;
    bool in_use = false;
    std::vector<char> text;
};

// The current slave's screen; filled by screen reception.
struct ScreenImage {
    int rows = 25;
    int columns = 80;
    std::vector<char> text;                // rows x columns + 1, empty before the first screen
    std::vector<std::uint8_t> attributes;  // attribute_width bytes a cell, little-endian
    std::vector<char> window_text;         // the defined window or the current portal
    std::vector<std::uint8_t> window_attributes;
    unsigned attribute_width = 1;  // 1, 2 or 4
    std::uint8_t cursor_column = 0;
    std::uint8_t cursor_row = 0;
    std::uint8_t video_mode = 0;
    bool text_mode = true;
    std::uint8_t beep = 0;
    std::string machine_type;  // workstations only, e.g. "IBM", "PC98"
    TQSCREENHOOK hook = nullptr;
    bool hook_failed = false;  // a hook sets it to make the reception fail
    bool window_defined = false;
    unsigned window_x = 0, window_y = 0, window_width = 0, window_height = 0;
    std::vector<WindowHandleEntry> window_handles;  // a handle is an index; never shrinks
    // What a console slave (type 3) last reported about the screen it shows.
    bool console_present = false;
    std::string console_screen_name;
    std::string console_module_name;
    std::uint8_t console_engine = 0;
};

namespace net {
struct SpxControlBlock;
}

namespace screen {
class WaitClock;
}

// The waits on the slave's screen: the library's time-out and the clock they read.
struct WaitSettings {
    unsigned timeout_seconds = 10;
    screen::WaitClock *clock = nullptr;  // null: the wall clock; tests put their own in
};

// Closes an SPX endpoint (connection, socket, control block); defined by the session code.
struct SpxEndpointCloser {
    void operator()(net::SpxControlBlock *block) const;
};

// Without a setting a stopped agent ends the wait after five minutes instead of holding the
// program (and the CI job around it) for ever. Every slave answers at once except for work a
// request asks of it, and none of that comes near this: a console module's load takes
// seconds; a delayed key's own delay is added to the deadline for its reply.
inline constexpr std::chrono::milliseconds kDefaultReplyDeadline{300'000};

// The session with the current slave. Which slave that is, its type and whether it is
// connected are kept in the slave directory's state.
struct SessionState {
    std::unique_ptr<net::SpxControlBlock, SpxEndpointCloser> endpoint;
    std::uint16_t local_socket = 0;
    std::uint8_t send_sequence = 0;
    std::uint32_t network = 0;  // an identifier without "/" keeps the previous network
    std::array<std::uint8_t, 512> send_buffer{};
    std::array<std::uint8_t, 512> receive_buffer{};
    std::array<char, 256> network_message{};
    // A reply not received within this ends the connection; zero: no deadline.
    std::chrono::milliseconds reply_deadline{kDefaultReplyDeadline};
    // Added to the deadline of the reply to a request that asks the slave to wait first.
    std::chrono::milliseconds reply_allowance{0};
};

struct KeyboardState {
    std::string file_name;   // the keyboard file the table was last loaded from
    unsigned delay_ms = 50;  // slept after every typing request
    int mode = 0;            // the slave's keyboard mode from the last screen reply
    int hardware_delay = 1;
    std::uint16_t shift_state = 0;
};

// The one snap file the library keeps open between calls, and its name.
struct SnapFileState {
    net::UniqueFd fd;
    std::string name;
};

struct MasterState {
    ReportingState reporting;
    CatalogueState catalogue;
    StartupState startup;
    ProcessState process;
    SlaveDirectoryState slaves;
    ScreenImage screen;
    SessionState session;
    KeyboardState keyboard;
    ResultsState results;
    WaitSettings waits;
    SnapFileState snap_file;
    screen::formity::FormityState formity;
    ConsoleScreenState console_screens;
    CompatState compat;
    std::vector<std::uint8_t> keyboard_table;  // 2800 bytes while started
    text::TextState text;
    config::ConfigState config;
};

MasterState &master();

}  // namespace tq
