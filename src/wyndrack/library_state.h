// The GUI library's process-wide state: the test's command line and window, the start-up
// flags, the report files and error mode, the look-up and playback settings, and the
// tracking block mapped for the life of the test. One copy per process that loaded the
// library, as the library's data segment would be.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "wyndrack/key_table.h"
#include "wyndrack/mouse_script.h"
#include "wyndrack/tracking_block.h"

namespace wr {

inline constexpr int kMaxArgs = 20;             // argv[0] and up to 19 words
inline constexpr std::size_t kCommandLineSize = 256;
inline constexpr std::size_t kProgramPathSize = 249;
inline constexpr std::size_t kFileNameSize = 256;  // log and error file names
inline constexpr DWORD kDefaultTimeOutMs = 10000;
inline constexpr DWORD kDefaultPlaybackDelayMs = 10;

struct Arguments {
    std::array<char, kProgramPathSize> program_path{};
    std::array<char, kCommandLineSize> command_line{};
    std::array<char*, kMaxArgs> argv{};
    int argc = 1;
};

struct ReportSettings {
    std::string log_file;    // empty: none named
    std::string error_file;  // empty: none named
    short error_mode = 1;
    short error_number = 0;
};

// One playback at a time: the test thread fills the queue or the mouse script, installs
// the hook and polls `finished`; the hook runs on the library's hook thread.
struct PlaybackState {
    KeyQueue keys;
    std::atomic<long> key_index{0};
    MousePlayer mouse;
    std::atomic<bool> finished{true};
    std::atomic<HHOOK> hook{nullptr};
    std::atomic<bool> cancelled{false};    // the desktop took the hook away (WM_CANCELJOURNAL)
    std::atomic<DWORD> last_call_tick{0};  // when the desktop last called the hook
};

struct LibraryState {
    Arguments args;
    ReportSettings reports;
    HWND test_window = nullptr;
    bool remote = false;
    bool exit_flag = false;
    bool initialised = false;
    bool quitting = false;
    bool hot_key_enabled = true;
    UINT saved_blink_time = 0;

    DWORD timeout_ms = kDefaultTimeOutMs;
    int base_width = 0;
    int base_height = 0;
    DWORD playback_delay_ms = kDefaultPlaybackDelayMs;
    bool yield_send_active = false;  // a yield's send to the test window is in progress

    TrackingMapping tracking;
    std::array<HHOOK, 3> filter_hooks{};  // get-message, call-window-procedure, record
    bool filters_removed = false;
    PlaybackState playback;
};

LibraryState& library();

}  // namespace wr
