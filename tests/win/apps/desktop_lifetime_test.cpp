// A desktop with several applications: w32ctl's view of it, an application killed with
// SIGKILL, input injected with w32ctl, and a shutdown that leaves no process behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "ids.h"
#include "support/file_text.h"
#include "support/private_desktop.h"

namespace {

using w32test::PrivateDesktop;

// The trailing space keeps pid 12 from matching "pid=123".
std::string pid_field(int pid) { return "pid=" + std::to_string(pid) + " "; }

// Waits for each application's "ready " log line so its windows exist before w32ctl lists them;
// the tree must show each window's class and title in quotes and each process id.
TEST(DesktopApps, TreeListsEveryApplication) {
    PrivateDesktop desktop;
    auto& form = desktop.start_app("demoform", {"/log", desktop.file("form.log").string()});
    auto& frames = desktop.start_app("demoframes", {"/log", desktop.file("frames.log").string()});
    auto& delay = desktop.start_app("demodelay", {"/log", desktop.file("delay.log").string()});
    for (const char* log : {"form.log", "frames.log", "delay.log"})
        ASSERT_TRUE(desktop.wait_for_text(desktop.file(log), "ready ")) << log;

    auto tree = desktop.ctl({"tree"});
    ASSERT_EQ(tree.exit_status, 0) << tree.err;
    for (const char* window : {"\"DemoForm\" \"Order Entry\"", "\"DemoFrame\" \"Frame Two\"",
                               "\"DemoPanel\" \"&Open\"", "\"DemoDelay\" \"Delayed Start\""})
        EXPECT_NE(tree.out.find(window), std::string::npos) << window << "\n" << tree.out;
    for (int pid : {form.pid(), frames.pid(), delay.pid()})
        EXPECT_NE(tree.out.find(pid_field(pid)), std::string::npos) << pid << "\n" << tree.out;
}

// One application killed outright must take its windows with it while the desktop keeps serving
// the other.
TEST(DesktopApps, KilledApplicationLeavesTheOthersServed) {
    PrivateDesktop desktop;
    auto& frames = desktop.start_app("demoframes");
    desktop.start_app("demodelay");
    HWND frame = desktop.wait_for_window(DEMOFRAME_CLASS, DEMOFRAME_FIRST_TITLE);
    HWND delayed = desktop.wait_for_window(DEMODELAY_CLASS, DEMODELAY_TITLE);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(delayed, nullptr);

    frames.kill_hard();
    // The handle stays valid until the dead process's windows are torn down, so this polls.
    EXPECT_TRUE(tqtest::wait_until([&] { return !IsWindow(frame); }));
    // No window of the frame class or its popup class is left.
    EXPECT_EQ(FindWindow(DEMOFRAME_CLASS, nullptr), nullptr);
    EXPECT_EQ(FindWindow(DEMOFRAME_POPUP_CLASS, nullptr), nullptr);
    auto tree = desktop.ctl({"tree"});
    EXPECT_EQ(tree.out.find(pid_field(frames.pid())), std::string::npos) << tree.out;

    char text[64] = {};
    // The survivor still answers a message; WM_GETTEXT returns the length without the terminating
    // NUL, hence the title's size less one.
    EXPECT_EQ(SendMessage(delayed, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)),
              LRESULT(sizeof DEMODELAY_TITLE - 1));
    EXPECT_STREQ(text, DEMODELAY_TITLE);
    // A new application still starts and is found.
    desktop.start_app("demoframes");
    // A fresh instance of the killed program starts and is found.
    EXPECT_NE(desktop.wait_for_window(DEMOFRAME_CLASS, DEMOFRAME_FIRST_TITLE), nullptr);
}

TEST(DesktopApps, InjectedKeysAndClickReachTheFocusWindow) {
    PrivateDesktop desktop;
    auto log = desktop.file("keys.log");
    desktop.start_app("demokeys", {"/log", log.string()});
    HWND frame = desktop.wait_for_window(DEMOKEYS_CLASS, DEMOKEYS_TITLE);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(desktop.wait_for_text(log, "ready "));
    // w32ctl's wait-idle must succeed before any key is sent.
    ASSERT_EQ(desktop.ctl({"wait-idle"}).exit_status, 0);

    auto typed = desktop.ctl({"type", "Ab"});
    ASSERT_EQ(typed.exit_status, 0) << typed.err;
    auto pressed = desktop.ctl({"key", "Enter"});
    ASSERT_EQ(pressed.exit_status, 0) << pressed.err;
    // Waits for the last character, Enter, before reading the log once.
    EXPECT_TRUE(desktop.wait_for_text(log, "WM_CHAR wParam=0x0d "));
    std::string text = tqtest::read_file(log.string());
    auto a = text.find("WM_CHAR wParam=0x41 ");
    auto b = text.find("WM_CHAR wParam=0x62 ");
    auto enter = text.find("WM_CHAR wParam=0x0d ");
    EXPECT_NE(a, std::string::npos) << text;
    // Characters must arrive in the order typed: 'A', then 'b', then Enter.
    EXPECT_LT(a, b) << text;
    EXPECT_LT(b, enter) << text;

    // A client-area point turned into screen coordinates for the click; the log reports it back in
    // client coordinates as 12, 7.
    POINT point{12, 7};
    ClientToScreen(GetDlgItem(frame, IDC_KEYS_CLIENT), &point);
    auto clicked = desktop.ctl({"click", std::to_string(point.x), std::to_string(point.y)});
    ASSERT_EQ(clicked.exit_status, 0) << clicked.err;
    EXPECT_TRUE(desktop.wait_for_text(log, "WM_LBUTTONDOWN x=12 y=7 keys=0x0001 in=client"));
    EXPECT_TRUE(desktop.wait_for_text(log, "WM_LBUTTONUP x=12 y=7 "));
}

// The top-level window of `cls` that process `pid` owns, waited for.
HWND window_of(const char* cls, int pid) {
    // Returns the first top-level window of cls whose owning process is pid, polling until one
    // appears; several processes share a class here, so FindWindow alone could return another's
    // window. If none appears, found stays nullptr.
    HWND found = nullptr;
    tqtest::wait_until([&] {
        // FindWindowEx with the previous window continues the search after it, and the loop stops
        // once a match is set.
        for (HWND w = FindWindow(cls, nullptr); w && !found; w = FindWindowEx(nullptr, w, cls, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (int(owner) == pid) found = w;
        }
        return found != nullptr;
    });
    return found;
}

// Three copies of one program: one ends on its own timer, one on a menu command, and one hangs on
// command yet stays running and listed.
TEST(DesktopApps, DelayedApplicationEndsOnCommandOrTimeAndHangsOnCommand) {
    PrivateDesktop desktop;
    auto& timed = desktop.start_app("demodelay", {"/delay", "50", "/exit", "300"});
    auto& commanded = desktop.start_app("demodelay", {"/delay", "50"});
    auto hang_log = desktop.file("hang.log");
    auto& hung = desktop.start_app("demodelay", {"/log", hang_log.string()});
    // The /exit timer ends that copy with code 0.
    EXPECT_TRUE(timed.wait_exit(w32test::kDefaultWait));
    EXPECT_EQ(timed.exit_code(), 0);

    HWND commanded_frame = window_of(DEMODELAY_CLASS, commanded.pid());
    ASSERT_NE(commanded_frame, nullptr);
    EXPECT_EQ(SendMessage(commanded_frame, WM_GETTEXTLENGTH, 0, 0), LRESULT(sizeof DEMODELAY_TITLE - 1));
    // Posted, so the call returns without waiting for the window to handle the command.
    ASSERT_TRUE(PostMessage(commanded_frame, WM_COMMAND, IDM_DELAY_EXIT, 0));
    EXPECT_TRUE(commanded.wait_exit(w32test::kDefaultWait));
    EXPECT_EQ(commanded.exit_code(), 0);

    HWND hung_frame = window_of(DEMODELAY_CLASS, hung.pid());
    ASSERT_NE(hung_frame, nullptr);
    ASSERT_TRUE(PostMessage(hung_frame, WM_COMMAND, IDM_DELAY_HANG, 0));
    // Waits for the log line written before the hang, so the timeout below probes a hung window.
    ASSERT_TRUE(desktop.wait_for_line(hang_log, "hang"));
    DWORD_PTR answer = 0;
    // SendMessageTimeout returns 0 when the 200 ms pass without an answer.
    EXPECT_EQ(SendMessageTimeout(hung_frame, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 200, &answer), 0);
    EXPECT_TRUE(hung.running());
    auto tree = desktop.ctl({"tree"});
    EXPECT_EQ(tree.exit_status, 0);
    EXPECT_NE(tree.out.find(pid_field(hung.pid())), std::string::npos) << tree.out;
}

TEST(DesktopApps, ShutdownEndsTheDesktopAndEveryApplication) {
    // The test process stays off the desktop here: it watches through the logs.
    PrivateDesktop desktop;
    std::vector<w32test::AppProcess*> apps;
    int n = 0;
    // Two copies of demoframes and one each of the others, five in all, each with its own numbered
    // log.
    for (const char* program : {"demoform", "demoframes", "demoframes", "demokeys", "demodelay"}) {
        auto log = desktop.file("app" + std::to_string(++n) + ".log");
        apps.push_back(&desktop.start_app(program, {"/log", log.string()}));
        ASSERT_TRUE(desktop.wait_for_text(log, "ready ")) << program;
    }
    // After shutdown the desktop must end, every application must exit, and the socket file must
    // be gone.
    auto result = desktop.ctl({"shutdown"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(desktop.wait_ended());
    for (auto* app : apps) EXPECT_TRUE(app->wait_exit(w32test::kDefaultWait)) << app->pid();
    EXPECT_FALSE(std::filesystem::exists(desktop.socket_path()));
}

TEST(DesktopApps, CtlReportsMistakesWithItsExitStatus) {
    PrivateDesktop desktop;
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* message;
    };
    // Usage mistakes exit with 2 and a socket nobody serves exits with 3; each message is matched
    // as a substring of the error output.
    const Case cases[] = {
        {{"key", "Ctrl+Nonesuch"}, 2, "unknown key name \"Nonesuch\""},
        {{"type", "caf\xe9"}, 2, "no key types the character 0xe9"},
        {{"click", "10"}, 2, "X Y"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"tree", "--double"}, 2, "not valid for 'tree'"},
        {{"--socket", desktop.file("none.sock").string(), "tree"}, 3, "cannot reach the desktop"},
    };
    for (const Case& c : cases) {
        // Labels each failure with its argument list.
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto result = desktop.ctl(c.args);
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
