// The private desktop: starting w32desk and waiting for its ready byte, the applications on
// it, bounded waits, and the tear-down.
#include "support/private_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/file_text.h"
#include "support/leave_desktop.h"

namespace w32test {
namespace {

// Bounds the wait for the server's ready byte in start_server.
constexpr std::chrono::milliseconds kStartLimit{10000};
// The desktop gives its clients up to two seconds to end before it kills them.
constexpr std::chrono::milliseconds kStopLimit{10000};

// Each line must match exactly. getline drops the '\n', and a last line with no newline still
// counts.
bool has_line(const std::string& text, std::string_view line) {
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);)
        if (each == line) return true;
    return false;
}

}  // namespace

// For example, "w32peer" becomes TQ_TEST_BIN_DIR + "/w32peer", while "./x" is returned unchanged.
std::string program_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    return std::string(TQ_TEST_BIN_DIR) + "/" + name;
}

// socket_path_ reads dir_, which is declared before it and so already exists. The server starts
// before setenv, so a failed start throws without touching the test's environment.
PrivateDesktop::PrivateDesktop(const DesktopOptions& options)
    : socket_path_((dir_ / "desktop.sock").string()) {
    start_server(options);
    ::setenv("W32_DESKTOP", socket_path_.c_str(), 1);
}

PrivateDesktop::~PrivateDesktop() { shut_down(); }

void PrivateDesktop::start_server(const DesktopOptions& options) {
    int ready[2];
    // Both ends are close-on-exec, so no other child started by the test inherits them.
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // Only the write end goes to the server, under its own number.
    ::fcntl(ready[1], F_SETFD, 0);
    std::vector<std::string> argv{program_path("w32desk"), "--socket", socket_path_,
                                  "--ready-fd", std::to_string(ready[1]),
                                  "--log", (dir_ / "desktop.log").string()};
    // --screen is passed only when both sizes are positive; for example, 800 and 600 give
    // "--screen 800x600".
    if (options.screen_width > 0 && options.screen_height > 0) {
        argv.push_back("--screen");
        argv.push_back(std::to_string(options.screen_width) + "x" +
                       std::to_string(options.screen_height));
    }
    if (options.double_click_ms > 0) {
        argv.push_back("--dblclk");
        argv.push_back(std::to_string(options.double_click_ms));
    }
    tqtest::ChildOptions child;
    child.environment["W32_DESKTOP"] = socket_path_;
    child.time_limit = kStopLimit;
    server_ = std::make_unique<tqtest::RunningChild>(argv, child);
    ::close(ready[1]);

    // The parent has closed its own write end, so a server that dies without writing drops the
    // last writer. poll then reports a hang-up, read returns 0, and start fails early instead of
    // waiting the full ten seconds.
    pollfd p{ready[0], POLLIN, 0};
    char byte = 0;
    bool is_ready = ::poll(&p, 1, int(kStartLimit.count())) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // The server is killed and collected before the throw, and the error message carries
    // result.err.
    if (!is_ready) {
        server_->send_signal(SIGKILL);
        tqtest::ChildResult result = server_->wait();
        server_reaped_ = true;
        throw std::runtime_error("w32desk did not become ready: " + result.err);
    }
}

int PrivateDesktop::server_pid() const { return server_ ? server_->pid() : -1; }

std::string PrivateDesktop::server_log() const {
    return tqtest::read_file((dir_ / "desktop.log").string());
}

AppProcess& PrivateDesktop::start_app(const std::string& program,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> argv{program_path(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string base = std::filesystem::path(program).filename().string();
    // The number is one-based and counts every app started on this desktop, so a third app that is
    // w32peer writes to "w32peer-3.out".
    auto output = dir_ / (base + "-" + std::to_string(apps_.size() + 1) + ".out");
    // Each handle sits behind a unique_ptr, so the returned reference stays valid as apps_ grows.
    apps_.push_back(std::make_unique<AppProcess>(
        argv, std::map<std::string, std::string>{{"W32_DESKTOP", socket_path_}}, output));
    return *apps_.back();
}

HWND PrivateDesktop::wait_for_window(const char* class_name, const char* title,
                                     std::chrono::milliseconds limit) {
    HWND found = nullptr;
    // `found` is set on every attempt, so when time runs out the result is the last null.
    tqtest::wait_until([&] { return (found = FindWindow(class_name, title)) != nullptr; }, limit);
    return found;
}

bool PrivateDesktop::wait_for_text(const std::filesystem::path& log, std::string_view text,
                                   std::chrono::milliseconds limit) {
    // The whole file is read again on every poll.
    return tqtest::wait_until(
        [&] { return tqtest::read_file(log.string()).find(text) != std::string::npos; }, limit);
}

bool PrivateDesktop::wait_for_line(const std::filesystem::path& log, std::string_view line,
                                   std::chrono::milliseconds limit) {
    return tqtest::wait_until([&] { return has_line(tqtest::read_file(log.string()), line); },
                              limit);
}

tqtest::ChildResult PrivateDesktop::ctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv{program_path("w32ctl")};
    argv.insert(argv.end(), args.begin(), args.end());
    tqtest::ChildOptions options;
    options.environment["W32_DESKTOP"] = socket_path_;
    return tqtest::run_child(argv, options);
}

bool PrivateDesktop::running() const {
    if (!server_ || server_reaped_) return false;
    // A look without reaping: the child handle collects the end itself.
    siginfo_t info{};
    // WNOWAIT leaves the ended server waitable, so RunningChild can still collect it. si_pid stays
    // 0 while the server has not ended, and any waitid error counts as not running.
    if (::waitid(P_PID, id_t(server_->pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void PrivateDesktop::reap_apps() {
    // running() collects every app that has ended, without blocking.
    for (auto& app : apps_) app->running();
}

bool PrivateDesktop::wait_ended(std::chrono::milliseconds limit) {
    // The applications it kills are collected while it waits for them: until then they
    // would look alive to it.
    bool ended = tqtest::wait_until(
        [&] {
            reap_apps();
            return !running();
        },
        limit);
    // Once running() reports false, the server has ended without being collected; wait() collects
    // it now.
    if (ended && server_ && !server_reaped_) {
        server_->wait();
        server_reaped_ = true;
    }
    return ended;
}

// leave_desktop runs before SIGTERM so that the desktop, which kills its clients, does not count
// the test itself among them. SIGKILL follows if the server does not end within kStopLimit.
// server_reaped_ turns a second call into app clean-up only, and kill_hard skips every app already
// reaped.
void PrivateDesktop::shut_down() {
    if (server_ && !server_reaped_) {
        leave_desktop(socket_path_);
        server_->send_signal(SIGTERM);
        if (!wait_ended(kStopLimit)) {
            server_->send_signal(SIGKILL);
            server_->wait();
            server_reaped_ = true;
        }
    }
    for (auto& app : apps_) app->kill_hard();
}

}  // namespace w32test
