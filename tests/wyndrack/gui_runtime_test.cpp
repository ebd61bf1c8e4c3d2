// Local GUI tests run on private desktops: the example test drives the demonstration
// applications to a passing end; a window that never appears fails in each error mode; the
// user's Shift ends a running test; bad input fails with its error and the test goes on.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/private_desktop.h"
#include "test_program_output.h"

namespace {

using namespace std::chrono_literals;
using w32test::PrivateDesktop;

// Upper bound on each wait for a test program to exit; a program that hangs fails its test after
// this time instead of blocking the whole suite.
constexpr auto kTestLimit = 90s;
// The exact text wr_missing_window reports for its failed look-up. The error file must hold it
// followed by CR LF, and the desktop's message-box list holds it after the box title and a tab.
const char* const kMissingWindowError =
    "There is no window with parent \"Nowhere\", class \"NoClass\", text \"Missing\", and ID 7";

using wrtest::contains;
using wrtest::last_line;
using wrtest::plain_word;
using wrtest::text_of;

// A wait that runs out is only an expectation failure, so the caller still goes on to check the
// log and error files. When no exit code can be had, -1 is returned, which matches none of the
// expected codes 0, 1 or 3.
int finish(w32test::AppProcess& test) {
    EXPECT_TRUE(test.wait_exit(kTestLimit)) << "the test program did not end";
    return test.exit_code().value_or(-1);
}

// Runs gui_order_form against demoform and demokeys, passing their paths and the desktop
// directory. It checks that the log runs from the opening line to the success line, the
// applications are closed, and a second run leaves only its own lines in form.log.
TEST(GuiRuntime, ExampleTestPassesAgainstTheDemonstrationApplications) {
    // The desktop gets a 200 ms double-click time; the other desktops here keep their defaults.
    PrivateDesktop desktop({.double_click_ms = 200});
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    // The two program paths and the directory go through plain_word after the /l log and /e
    // error-file options.
    auto& test = desktop.start_app(
        "gui_order_form", {"/l", log.string(), "/e", errors.string(), plain_word(w32test::program_path("demoform")),
                           plain_word(w32test::program_path("demokeys")), plain_word(desktop.dir())});
    // The error file is printed as the failure message, so a nonzero exit shows what the program
    // reported.
    EXPECT_EQ(finish(test), 0) << text_of(errors);
    const std::string lines = text_of(log);
    // The opening line names the program by the same full path that program_path gives.
    EXPECT_TRUE(lines.starts_with("Began program " + w32test::program_path("gui_order_form") + " on "))
        << lines;
    EXPECT_TRUE(last_line(lines).starts_with("Program finished SUCCESSFULLY on ")) << lines;
    EXPECT_TRUE(contains(lines, "\r\n")) << "log lines end with CR LF";
    // A passing run writes nothing at all to its error file.
    EXPECT_EQ(text_of(errors), "");
    // form.log sits in the desktop directory passed as the last argument, and must record the
    // click of the button with ID 3.
    EXPECT_TRUE(contains(text_of(desktop.file("form.log")), "WM_COMMAND id=3 code=0 name=BN_CLICKED"));
    // The applications ended with the test.
    EXPECT_EQ(FindWindow(nullptr, "Order Entry"), nullptr);
    // With a null class, FindWindow matches by window title alone, so any leftover window with
    // these titles fails the test.
    EXPECT_EQ(FindWindow(nullptr, "Key Logger"), nullptr);

    // Run again on the same desktop: it passes on its own lines, the old ones are gone.
    auto& again = desktop.start_app(
        "gui_order_form", {"/l", log.string(), "/e", errors.string(), plain_word(w32test::program_path("demoform")),
                           plain_word(w32test::program_path("demokeys")), plain_word(desktop.dir())});
    // The second run uses the same log and error paths as the first.
    EXPECT_EQ(finish(again), 0) << text_of(errors);
    const std::string form_lines = text_of(desktop.file("form.log"));
    const std::string apply = "WM_COMMAND id=3 code=0 name=BN_CLICKED";
    // find equals rfind when the line occurs at most once. If the line is missing, both return
    // npos and this check still passes; only the first run's check proves that the line appears at
    // all.
    EXPECT_EQ(form_lines.find(apply), form_lines.rfind(apply)) << "one run's lines only:\n" << form_lines;
    EXPECT_EQ(FindWindow(nullptr, "Order Entry"), nullptr);
}

// One error-mode variant: how the program is started and what the run must show.
struct ModeCase {
    const char* name;
    // Passed as the program's last argument.
    int mode;
    // When true, /e and the error-file path are added to the arguments.
    bool error_file;
    bool box_shown;      // a "Fatal Error" box the user must close
    int exit_code;       // 1: the failure ended the test; 3: the test's own failing end
    bool call_returned;  // the look-up returned null to the test
};

// gtest prints a case through this, so failure output shows the case name instead of the struct's
// bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class MissingWindow : public ::testing::TestWithParam<ModeCase> {};

// Starts wr_missing_window in the case's mode, closes the Fatal Error box when one is expected,
// then checks the exit code, the log lines, the error file and the box list against the case.
TEST_P(MissingWindow, FailsAfterTheTimeOutAsTheErrorModeSays) {
    const ModeCase& c = GetParam();
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    std::vector<std::string> args{"/l", log.string()};
    // Without this option the program has no error file, and the cases that use this show a box
    // instead.
    if (c.error_file) args.insert(args.end(), {"/e", errors.string()});
    args.push_back(std::to_string(c.mode));
    auto& test = desktop.start_app("wr_missing_window", args);
    if (c.box_shown) {
        // "#32770" is the Win32 dialog window class that message boxes use.
        HWND box = desktop.wait_for_window("#32770", "Fatal Error", 30s);
        ASSERT_NE(box, nullptr);
        // The desktop notes a box once it is shown, which may follow its window by a moment.
        std::string shown;
        // The box list is polled until the text turns up; the last reading is kept for the failure
        // message.
        EXPECT_TRUE(tqtest::wait_until([&] {
            shown = desktop.ctl({"msgboxes"}).out;
            return contains(shown, std::string("Fatal Error\t") + kMissingWindowError);
        }))
            << shown;
        // A message box blocks its caller until it is closed. Without this click the program stays
        // in the box, and finish runs out its time.
        SendMessage(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(finish(test), c.exit_code);
    const std::string lines = text_of(log);
    if (c.call_returned) {
        EXPECT_TRUE(contains(lines, "returned null after ")) << lines;
        // The number after "error" must be 1100 and must end a line.
        EXPECT_TRUE(contains(lines, ", error 1100\r\n")) << lines;
        // One attempt, a one-second pause, another attempt past the deadline.
        const auto at = lines.find("returned null after ");
        // The offset 20 is the length of "returned null after ". stol reads the digits that follow
        // and stops at the first non-digit, so a reading of 1015 passes and 990 fails.
        EXPECT_GE(std::stol(lines.substr(at + 20)), 1000) << lines;
    } else {
        // In mode 1 the failure ends the test, so the look-up never returns and "returned" must
        // not appear anywhere.
        EXPECT_FALSE(contains(lines, "returned")) << lines;
    }
    EXPECT_TRUE(last_line(lines).starts_with("Program finished UNSUCCESSFULLY on ")) << lines;
    // Only a run with an error file and a mode other than 3 writes the error. For example,
    // silent_with_error_file expects an empty file even though /e was given.
    EXPECT_EQ(text_of(errors), c.error_file && c.mode != 3 ? std::string(kMissingWindowError) + "\r\n" : "");
    if (!c.box_shown) {
        // Runs that show no box must leave the desktop's box list empty.
        EXPECT_EQ(desktop.ctl({"msgboxes"}).out, "");
    }
}

// Each mode appears with an error file and either with a box (modes 1 and 2) or with no error file
// (mode 3). The case name becomes the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    ErrorModes, MissingWindow,
    ::testing::Values(ModeCase{"ends_test_with_error_file", 1, true, false, 1, false},
                      ModeCase{"returns_null_with_error_file", 2, true, false, 3, true},
                      ModeCase{"silent_with_error_file", 3, true, false, 3, true},
                      ModeCase{"ends_test_after_box", 1, false, true, 1, false},
                      ModeCase{"returns_null_after_box", 2, false, true, 3, true},
                      ModeCase{"silent_without_error_file", 3, false, false, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The program waits for its hot key; a Shift press from outside must end the run with exit code 1
// and the unsuccessful finish line.
TEST(GuiRuntime, ShiftPressedOnTheDesktopEndsTheRunningTest) {
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log");
    auto& test = desktop.start_app("wr_hot_key_wait", {"/l", log.string()});
    // The key is pressed only after the program logs that it is waiting, so the press cannot come
    // before the program is ready for it.
    ASSERT_TRUE(desktop.wait_for_text(log, "waiting\r\n", 30s)) << text_of(log);
    // Hardware input, as the user's keyboard gives it.
    keybd_event(VK_SHIFT, 42, 0, 0);
    keybd_event(VK_SHIFT, 42, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(finish(test), 1);
    const std::string lines = text_of(log);
    // The program would log "no hot key" if its wait ended without the key, so that line must not
    // appear.
    EXPECT_FALSE(contains(lines, "no hot key")) << lines;
    EXPECT_TRUE(last_line(lines).starts_with("Program finished UNSUCCESSFULLY on ")) << lines;
}

// "/E=" with a path counts as a second error-log option next to "/e". The program refuses it with
// exit code 1, writes the complaint to the first file only, and never starts the test.
TEST(GuiRuntime, SecondErrorFileOptionRefusesToStart) {
    PrivateDesktop desktop;
    const auto first = desktop.file("first.err"), second = desktop.file("second.err");
    const auto log = desktop.file("run.log");
    auto& test = desktop.start_app("wr_hot_key_wait",
                                   {"/l", log.string(), "/e", first.string(), "/E=" + second.string()});
    EXPECT_EQ(finish(test), 1);
    EXPECT_EQ(text_of(first), "You may only specify one error log\r\n");
    EXPECT_EQ(text_of(second), "");
    // An empty log shows that not even the opening line was written.
    EXPECT_EQ(text_of(log), "") << "the test never started";
}

// Runs twice, first with /DELETE and then without it, and rewrites both files with an old line
// before each run so that both runs start from the same contents.
TEST(GuiRuntime, DeleteOptionStartsFreshFilesAndOtherwiseTheyGrow) {
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    for (bool fresh : {true, false}) {
        tqtest::write_file(log.string(), "old log line\r\n");
        tqtest::write_file(errors.string(), "old error line\r\n");
        std::vector<std::string> args{"/l", log.string(), "/e", errors.string(), "2"};
        // /DELETE goes before all other arguments.
        if (fresh) args.insert(args.begin(), "/DELETE");
        auto& test = desktop.start_app("wr_missing_window", args);
        // Mode 2 lets the look-up return, and the run ends with code 3, as in the MissingWindow
        // cases.
        EXPECT_EQ(finish(test), 3);
        // With /DELETE the old line is gone and the log begins with the opening line; without it
        // the old line stays first.
        EXPECT_EQ(text_of(log).starts_with("Began program "), fresh) << text_of(log);
        EXPECT_EQ(text_of(errors).starts_with("There is no window"), fresh) << text_of(errors);
        // The new error is present either way, appended after the old line when the file is kept.
        EXPECT_TRUE(contains(text_of(errors), kMissingWindowError));
    }
}

// Registers and creates a window of the "Scrivel111222333" class, then expects the program to show
// an Error box and exit with code 1 without logging anything.
TEST(GuiRuntime, RefusesToStartWhileTheRecorderRuns) {
    PrivateDesktop desktop;
    // The class is zero-initialised except for its window procedure and name; RegisterClass
    // returns 0 on failure.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Scrivel111222333";
    ASSERT_NE(RegisterClass(&wc), 0);
    // WS_VISIBLE is not given, so the window exists but is never shown.
    HWND recorder = CreateWindow("Scrivel111222333", "Recorder", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recorder, nullptr);
    const auto log = desktop.file("run.log");
    auto& test = desktop.start_app("wr_hot_key_wait", {"/l", log.string()});
    HWND box = desktop.wait_for_window("#32770", "Error", 30s);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(tqtest::wait_until([&] {
        return contains(desktop.ctl({"msgboxes"}).out,
                        "Error\tYou must exit (pm)scrivel before executing your test");
    }));
    // Closing the box lets the program end; otherwise finish would run out its time.
    SendMessage(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(finish(test), 1);
    // The refusal comes before the log's opening line.
    EXPECT_EQ(text_of(log), "");
}

// Runs wr_bad_input, which logs each bad call with its result and error number. The run must still
// end with exit code 0 and the success line.
TEST(GuiRuntime, BadInputFailsWithItsErrorAndTheTestGoesOn) {
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    auto& test = desktop.start_app("wr_bad_input", {"/l", log.string(), "/e", errors.string()});
    EXPECT_EQ(finish(test), 0) << text_of(errors);
    const std::string lines = text_of(log);
    // Rows with a null error_text add no check on the error file; most of them share the error of
    // a row above.
    const struct {
        const char* line;
        const char* error_text;
    } cases[] = {
        {"type-without-focus result -1 error 1097", "Expected some window to have the focus"},
        {"empty-type-without-focus result -1 error 1097", nullptr},
        {"empty-format-without-focus result -1 error 1097", nullptr},
        {"empty-format-without-focus-named result -1 error 1097", nullptr},
        {"shift-type-unknown-code result -1 error 1103", "Unknown character 300"},
        {"type-unknown-code result -1 error 1103", "Unknown character 999"},
        {"mouse-operation-0 result -1 error 1105", "Invalid Mouse Operation"},
        {"mouse-operation-14 result -1 error 1105", nullptr},
        {"drag-button-13 result -1 error 1104", "Invalid mouse button"},
        {"drag-button-17 result -1 error 1104", nullptr},
        {"found-before-death result 0 error 0", nullptr},
        {"click-dead-window result -1 error 1100", "no longer exists"},
        {"drag-dead-window result -1 error 1100", nullptr},
        {"rect-dead-window result -1 error 1100", nullptr},
        {"area-dead-window result -1 error 1100", nullptr},
        {"type-over-long result -1 error 1015", "Attempt to type too many characters"},
        {"type-too-many-events result -1 error 1015", nullptr},
        {"type-wrong-window result -1 error 1098", "Expected to be in window \"Elsewhere\""},
        {"type-right-window result 0 error 0", nullptr},
        {"empty-format-with-focus result 0 error 0", nullptr},
        {"empty-format-wrong-window result 0 error 0", nullptr},
    };
    const std::string error_lines = text_of(errors);
    for (const auto& c : cases) {
        // The CR LF is added so a line must end right there; "mouse-operation-1" alone could not
        // match "mouse-operation-14".
        EXPECT_TRUE(contains(lines, std::string(c.line) + "\r\n")) << c.line << "\n" << lines;
        if (c.error_text) {
            EXPECT_TRUE(contains(error_lines, c.error_text)) << c.error_text;
        }
    }
    EXPECT_TRUE(last_line(lines).starts_with("Program finished SUCCESSFULLY on ")) << lines;
}

// wr_lookup_cases works on demoframes and logs "<name> ok" for each look-up style it checks. All
// of them must appear, no line may say FAILED, and the two expected failed look-ups must be in the
// error file.
TEST(GuiRuntime, FindsWindowsByEachIdentificationStyle) {
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    auto& test = desktop.start_app("wr_lookup_cases", {"/l", log.string(), "/e", errors.string(),
                                                       plain_word(w32test::program_path("demoframes"))});
    EXPECT_EQ(finish(test), 0) << text_of(errors);
    const std::string lines = text_of(log);
    for (const char* name :
         {"started", "frame-shown", "activate-second", "focus-frame-child", "parent-text-elsewhere",
          "mnemonic-is-text", "whole-text", "no-partial-text", "top-level-any-parent",
          "class-and-text", "id-and-class", "hidden-not-visible", "hidden-with-mask-0",
          "hidden-state", "minimised-state", "maximised-state", "exists-never-waits",
          "desktop-shortcut", "desktop-no-shortcut", "first-child", "last-child", "parent",
          "next-sibling", "owner", "index", "after-wraps", "before-wraps", "after-no-class",
          "within-task", "task", "focus-after-fails", "window-rect", "client-rect"})
        EXPECT_TRUE(contains(lines, std::string(name) + " ok\r\n")) << name << "\n" << lines;
    EXPECT_FALSE(contains(lines, "FAILED")) << lines;
    // The failed look-ups were reported, the focus walk with its own words.
    const std::string reported = text_of(errors);
    // A look-up with no parent or class shows both as "(null)".
    EXPECT_TRUE(contains(reported, "There is no window with parent \"(null)\", class \"(null)\", "
                                   "text \"Hidden Frame\", and ID 0"))
        << reported;
    // The focus-after-control failure is reported with its own function name and wording.
    EXPECT_TRUE(contains(reported, "grSetFocusToCtrlAfterCtrl: There is no \"Button\" control after "
                                   "window with Parent \"Frame Two\", Class \"(null)\", Text \"&Open\", ID 0"))
        << reported;
}

// wr_focus_result logs "<name> ok" for each focus check; each listed name must appear and none may
// have FAILED.
TEST(GuiRuntime, FocusSettingAnswersAShortResult) {
    PrivateDesktop desktop;
    const auto log = desktop.file("run.log"), errors = desktop.file("errors.log");
    auto& test = desktop.start_app("wr_focus_result", {"/l", log.string(), "/e", errors.string()});
    EXPECT_EQ(finish(test), 0) << text_of(errors);
    const std::string lines = text_of(log);
    for (const char* name : {"gen-gives-focus", "gen-focus-recorded", "gen-already-there", "gen-focus-inside",
                             "plain-gives-focus", "plain-look-up-fails", "gen-result-short"})
        EXPECT_TRUE(contains(lines, std::string(name) + " ok\r\n")) << name << "\n" << lines;
    EXPECT_FALSE(contains(lines, "FAILED")) << lines;
}

TEST(GuiRuntime, BaseResolutionScalesClientPointsButNotScreenPoints) {
    // A 1280×960 screen, so client points scaled from a smaller base resolution differ from the
    // unscaled ones.
    PrivateDesktop desktop({.screen_width = 1280, .screen_height = 960, .double_click_ms = 200});
    const auto log = desktop.file("run.log"), keys = desktop.file("keys.log");
    auto& test = desktop.start_app("wr_scaled_click", {"/l", log.string(),
                                                       plain_word(w32test::program_path("demokeys")), plain_word(keys)});
    EXPECT_EQ(finish(test), 0) << text_of(log);
    // The program logs a 0 result for each of its three clicks, in this order.
    EXPECT_TRUE(contains(text_of(log), "scaled 0\r\nscreen 0\r\nunscaled 0\r\n")) << text_of(log);
    const std::string logged = text_of(keys);
    // The trailing space stops "y=30" from matching "y=300"; each point is where demokeys logged
    // the button press.
    for (const char* line : {"WM_LBUTTONDOWN x=20 y=30 ", "WM_RBUTTONDOWN x=7 y=9 ", "WM_MBUTTONDOWN x=11 y=13 "})
        EXPECT_TRUE(contains(logged, line)) << line << "\n" << logged;
}

TEST(GuiRuntime, RemoteModeSendsReportsToTheAgentWindowAndKeepsRunning) {
    PrivateDesktop desktop;
    const auto received = desktop.file("received.txt"), config = desktop.file("logins.cfg");
    // A template line followed by two Login entries; the "table" and "next" reports read values
    // from them.
    tqtest::write_file(config.string(),
                       "TEMPLATE Login user password\nLogin \"guest\" \"guest\"\nLogin \"admin\" \"s3cret\"\n");
    auto& agent = desktop.start_app("wr_remote_mode", {"/c", config.string(), plain_word(received)});
    EXPECT_EQ(finish(agent), 0) << "the exit flag ends the process with the last code";
    // Each report is a code and its text, ended by "|" and a newline. The timestamp is copied from
    // the received text: 16 is the length of "SUCCESSFULLY on ", and the 25 characters after it
    // are taken. The two reports after the finish line show that the process keeps running.
    EXPECT_EQ(text_of(received),
              "1029 log 1\n|\n"
              "1030 error two|\n"
              "1031 fatal three|\n"
              "1029 table guest\n|\n"
              "1029 next s3cret\n|\n"
              "1029 missing null untouched\n|\n"
              "1030 Template Nowhere is not defined|\n"
              "1029 undefined null errno 1062\n|\n"
              "1029 id WYNDRACKIDSTRING4\n|\n"
              "1029 Program finished SUCCESSFULLY on " +
                  text_of(received).substr(text_of(received).find("SUCCESSFULLY on ") + 16, 25) +
                  "|\n"
                  "1029 still running after the first quit\n|\n"
                  "1029 still running after the second quit\n|\n");
}

}  // namespace
