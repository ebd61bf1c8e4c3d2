// Desktops found by name: W32_DESKTOP with a '/' is a socket path as before; any other value
// names a desktop whose socket lies in the user's own directory (here a private
// XDG_RUNTIME_DIR), and without it the desktop is the one named "default".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/proto/desktop_path.h"
#include "support/child_process.h"
#include "support/private_desktop.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using w32::wire::desktop_socket_path;

// W32_DESKTOP values are checked against desktop_socket_path alone, with a private runtime
// directory so the expected named paths are predictable.
TEST(DesktopNames, TheVariableIsAPathOrAName) {
    tqtest::TempDir runtime;
    tqtest::ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    const std::string dir = runtime.path().string() + "/w32/";
    // The cases set the rules. A value containing '/' is used as given, whether absolute or
    // relative. Null and empty both mean "default". Letters, digits, '-', '.' and '_' make a name,
    // but a leading '.', a space or '*' is refused. A 64-character name is accepted, and one more
    // character makes it refused.
    const struct {
        const char* value;
        std::string path;  // empty: refused
        // True when the path was built in the user's w32 directory rather than taken as given;
        // refused values expect false.
        bool named;
    } cases[] = {
        {"/tmp/desk.sock", "/tmp/desk.sock", false},
        {"./desk.sock", "./desk.sock", false},
        {nullptr, dir + "default.sock", true},
        {"", dir + "default.sock", true},
        {"lab-2.b_C", dir + "lab-2.b_C.sock", true},
        {"bad name", "", false},
        {".hidden", "", false},
        {"x*", "", false},
        {"a234567890123456789012345678901234567890123456789012345678901234", dir + "a234567890123456789012345678901234567890123456789012345678901234.sock", true},
        {"a2345678901234567890123456789012345678901234567890123456789012345", "", false},
    };
    // Each case checks three things together: the path, that error is empty exactly when a path is
    // expected, and the in_user_directory flag.
    for (const auto& c : cases) {
        const auto where = desktop_socket_path(c.value);
        // A null value is labelled "(unset)" because building a std::string from a null pointer is
        // undefined.
        const std::string what = c.value ? c.value : "(unset)";
        EXPECT_EQ(where.path, c.path) << what;
        EXPECT_EQ(where.error.empty(), !c.path.empty()) << what;
        EXPECT_EQ(where.in_user_directory, c.named) << what;
    }
    // With XDG_RUNTIME_DIR removed, the default desktop falls back to a per-user directory under
    // /tmp keyed by the numeric uid. For example, uid 1000 gives /tmp/w32-1000/default.sock.
    tqtest::ScopedEnvironment no_xdg("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(desktop_socket_path(nullptr).path, "/tmp/w32-" + std::to_string(::getuid()) + "/default.sock");
}

// Runs w32ctl with args against the desktop that name selects. std::nullopt is passed through for
// W32_DESKTOP, and these tests use it as the unset case.
tqtest::ChildResult ctl(const tqtest::TempDir& runtime, std::optional<std::string> name,
                        std::vector<std::string> args) {
    // The program path goes first so args becomes a complete argument vector.
    args.insert(args.begin(), w32test::program_path("w32ctl"));
    tqtest::ChildOptions options;
    options.environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    options.environment["W32_DESKTOP"] = name;
    return tqtest::run_child(args, options);
}

// Launches w32desk, then polls `w32ctl tree` until it exits 0, so callers get a desktop that
// already answers. A timeout is reported with the name, or "default", but the child is still
// returned.
std::unique_ptr<tqtest::RunningChild> start_desktop(const tqtest::TempDir& runtime, std::optional<std::string> name) {
    tqtest::ChildOptions options;
    options.environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    options.environment["W32_DESKTOP"] = name;
    auto desk = std::make_unique<tqtest::RunningChild>(std::vector<std::string>{w32test::program_path("w32desk")}, options);
    EXPECT_TRUE(tqtest::wait_until([&] { return ctl(runtime, name, {"tree"}).exit_status == 0; }))
        << (name ? *name : "default");
    return desk;
}

TEST(DesktopNames, EachNameIsItsOwnDesktopInTheUsersDirectory) {
    tqtest::TempDir runtime;
    auto one = start_desktop(runtime, "one");
    struct stat st {};
    // lstat examines the w32 entry itself rather than following a link, so the 0700 check applies
    // to the real directory.
    ASSERT_EQ(::lstat((runtime.path() / "w32").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the directory is the user's alone";
    EXPECT_TRUE(fs::exists(runtime.path() / "w32" / "one.sock"));
    // The same name again is the running desktop's; the default is another desktop.
    tqtest::ChildOptions again;
    again.environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    again.environment["W32_DESKTOP"] = "one";
    // A second w32desk with the same name must fail with status 1 and "already running", leaving
    // the first one serving.
    auto second = tqtest::run_child({w32test::program_path("w32desk")}, again);
    EXPECT_EQ(second.exit_status, 1);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    // Status 3 with W32_DESKTOP unset shows that the desktop "one" does not also answer for the
    // default.
    EXPECT_EQ(ctl(runtime, std::nullopt, {"tree"}).exit_status, 3) << "no default desktop yet";
    auto fallback = start_desktop(runtime, std::nullopt);
    // The explicit name "default" reaches the desktop that was started with the variable unset.
    EXPECT_EQ(ctl(runtime, "default", {"tree"}).exit_status, 0) << "unset is the name default";
    EXPECT_EQ(ctl(runtime, "one", {"shutdown"}).exit_status, 0);
    EXPECT_EQ(ctl(runtime, std::nullopt, {"shutdown"}).exit_status, 0);
    // The desktops are waited on only after both shutdowns, so neither wait can block on a desktop
    // still running.
    EXPECT_EQ(one->wait().exit_status, 0);
    EXPECT_EQ(fallback->wait().exit_status, 0);
    // A bad name is refused by name, before anything is made.
    auto bad = ctl(runtime, "two words", {"tree"});
    // A malformed name gives status 2, unlike status 3 for a valid name with nothing running, and
    // the message quotes the name.
    EXPECT_EQ(bad.exit_status, 2);
    EXPECT_NE(bad.err.find("\"two words\""), std::string::npos) << bad.err;
}

TEST(DesktopNames, ADirectoryOthersCanEnterIsRefused) {
    tqtest::TempDir runtime;
    // mkdir's mode is reduced by the umask, so the chmod that follows makes the directory exactly
    // 0755 and enterable by others.
    ASSERT_EQ(::mkdir((runtime.path() / "w32").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((runtime.path() / "w32").c_str(), 0755), 0);
    tqtest::ChildOptions options;
    options.environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    options.environment["W32_DESKTOP"] = "open";
    auto desk = tqtest::run_child({w32test::program_path("w32desk")}, options);
    // w32desk must refuse with status 2 and "closed to others", and must not create its socket in
    // that directory.
    EXPECT_EQ(desk.exit_status, 2);
    EXPECT_NE(desk.err.find("closed to others"), std::string::npos) << desk.err;
    EXPECT_FALSE(fs::exists(runtime.path() / "w32" / "open.sock"));
}

}  // namespace
