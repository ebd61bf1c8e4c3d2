// A private desktop for one test: a w32desk of its own on a socket in a private temporary
// folder, the applications the test starts on it, bounded waits for windows and log lines,
// and a tear-down that ends the desktop, its applications and everything they started.
//
// The constructor sets W32_DESKTOP in the test process, so the test's own window calls
// reach this desktop. Each ctest case runs in its own process; a thread connects to the
// desktop once, so one process should use one desktop after another only for tests that do
// not call the window functions themselves.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/app_process.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace w32test {

inline constexpr std::chrono::milliseconds kDefaultWait{10000};

struct DesktopOptions {
    int screen_width = 0;  // 0 for the desktop's default size
    int screen_height = 0;
    int double_click_ms = 0;  // 0 for the desktop's default
};

// A program of the build (tests, tools, demonstration applications).
std::string program_path(const std::string& name);

class PrivateDesktop {
  public:
    explicit PrivateDesktop(const DesktopOptions& options = {});
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    const std::filesystem::path& dir() const { return dir_.path(); }
    // A file in the private folder (for the applications' logs).
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    const std::string& socket_path() const { return socket_path_; }
    int server_pid() const;
    // The desktop's own notes (its --log file).
    std::string server_log() const;

    // Starts a program of the build (or one given by a path with '/') on this desktop with
    // `args`; its output goes to a file in the private folder. The desktop owns the handle.
    AppProcess& start_app(const std::string& program, const std::vector<std::string>& args = {});

    // Polls FindWindow until a top-level window matches (either name may be null); null when
    // none appears in time.
    HWND wait_for_window(const char* class_name, const char* title,
                         std::chrono::milliseconds limit = kDefaultWait);
    // Until the file holds `text` somewhere / a line that is exactly `line`.
    bool wait_for_text(const std::filesystem::path& log, std::string_view text,
                       std::chrono::milliseconds limit = kDefaultWait);
    bool wait_for_line(const std::filesystem::path& log, std::string_view line,
                       std::chrono::milliseconds limit = kDefaultWait);

    // Runs w32ctl against this desktop and collects what it printed (bounded).
    tqtest::ChildResult ctl(const std::vector<std::string>& args);

    // Whether the server process still runs.
    bool running() const;
    // Waits (bounded) for the server to end on its own, as after a shutdown request; true
    // when it ended. The applications' ends are collected meanwhile.
    bool wait_ended(std::chrono::milliseconds limit = kDefaultWait);
    // Ends the desktop (SIGTERM: it kills its clients) and reaps everything started here.
    // Idempotent; the destructor calls it. The test process's own connections to the
    // desktop are closed first, so that the desktop does not take the test with it.
    void shut_down();

  private:
    void start_server(const DesktopOptions& options);
    void reap_apps();
    tqtest::TempDir dir_;
    std::string socket_path_;
    std::unique_ptr<tqtest::RunningChild> server_;
    bool server_reaped_ = false;
    std::vector<std::unique_ptr<AppProcess>> apps_;
};

}  // namespace w32test
