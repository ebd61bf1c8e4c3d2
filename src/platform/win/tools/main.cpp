// w32ctl: looks at and drives a desktop from the command line. It speaks the desktop's wire
// as a control client: it lists windows and message boxes, waits for idleness, injects
// hardware keys and clicks, and shuts the desktop down.
#include <getopt.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/win/proto/desktop_path.h"
#include "platform/win/tools/control_link.h"
#include "platform/win/tools/input_script.h"
#include "platform/win/tools/screen_picture.h"

namespace {

using namespace w32;
using namespace std::chrono_literals;

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1;       // the desktop answered, but not with success
constexpr int kUsage = 2;        // bad command line, unknown key name
constexpr int kUnreachable = 3;  // no desktop, or the connection broke

// This is the limit for one answer; wait-idle adds its own timeout on top.
constexpr auto kAnswerLimit = 10s;

void usage(FILE* out) {
    std::fprintf(out,
        "usage: w32ctl [--socket PATH] COMMAND [ARGS]\n"
        "The desktop is the one at PATH, else the one W32_DESKTOP names (a socket path, or\n"
        "a desktop name), else the user's desktop named default.\n"
        "\n"
        "commands:\n"
        "  tree                       windows in z-order: handle, class, text, rectangle,\n"
        "                             style, id, pid, tid\n"
        "  msgboxes                   message boxes shown: pid, caption, text (tab-separated)\n"
        "  wait-idle [--timeout MS]   until every application waits for input (default 5000)\n"
        "  stats                      the desktop's waits that ran out, counted since it\n"
        "                             started (name and count, one a line)\n"
        "  shutdown                   end the desktop and its applications\n"
        "  key NAME...                press and release keys: Enter, Tab, Esc, F5, PgDn, Num7,\n"
        "                             a, 7, ...; combinations such as Alt+Tab or Ctrl+Shift+Z\n"
        "  type TEXT...               type the text (arguments joined by blanks)\n"
        "  click X Y [--button left|right|middle] [--double]\n"
        "                             move the pointer to the screen point and click\n"
        "  png FILE [--window HANDLE] the screen, or the part one window covers, as a PNG\n"
        "\n"
        "exit status: 0 done, 1 the desktop refused or timed out, 2 bad command line,\n"
        "3 the desktop cannot be reached\n");
}

// Returns its code so callers can write return fail(...).
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "w32ctl: %s\n", message.c_str());
    return code;
}

// An option left empty means it was not given, so run can refuse an option the command does not
// take.
struct Settings {
    std::string socket_path;
    std::optional<uint32_t> timeout_ms;
    std::optional<ctl::MouseButton> button;
    std::optional<uint32_t> window;
    bool twice = false;
};

// Reads base 10, and the whole string must be a number within [low, high]. "12x", an empty string
// and an overflowing value all fail and leave out unchanged.
bool parse_number(const char* text, long low, long high, long& out) {
    char* end;
    // errno is cleared first because strtol sets it only on overflow.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high) return false;
    out = value;
    return true;
}

// One request whose answer must be success; anything else is reported and sets the exit code.
struct Session {
    ctl::ControlLink link;

    // No answer becomes kUnreachable and an answer other than Ok becomes kFailed; code is written
    // only on failure.
    std::optional<ctl::Answer> ask(wire::Op op, std::chrono::milliseconds limit, int& code,
                                   const auto& build) {
        std::string error;
        auto answer = link.call(op, build, limit, error);
        if (!answer) {
            code = fail(kUnreachable, error);
            return std::nullopt;
        }
        if (answer->status != wire::Status::Ok) {
            code = fail(kFailed, std::string("the desktop answered: ") + ctl::status_text(answer->status));
            return std::nullopt;
        }
        return answer;
    }
};

// Serves tree, msgboxes and stats, whose answers are text.
int print_text(Session& s, wire::Op op) {
    int code = kOk;
    auto answer = s.ask(op, kAnswerLimit, code, [](wire::Writer&) {});
    if (!answer) return code;
    auto reader = answer->reader();
    // The payload is one string, written out as it is with no newline added.
    std::string text = reader.str();
    if (!reader.ok()) return fail(kUnreachable, "the desktop sent a malformed answer");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kOk;
}

int wait_idle(Session& s, uint32_t timeout_ms) {
    std::string error;
    // This does not go through ask, because TimedOut gets its own message. The answer may take the
    // whole idle timeout plus kAnswerLimit: 5000 ms waits up to 15 s, so the desktop can report
    // TimedOut itself.
    auto answer = s.link.call(
        wire::Op::CtlWaitIdle, [&](wire::Writer& w) { w.u32(timeout_ms); },
        std::chrono::milliseconds(timeout_ms) + kAnswerLimit, error);
    if (!answer) return fail(kUnreachable, error);
    if (answer->status == wire::Status::TimedOut)
        return fail(kFailed, "the desktop did not become idle within " + std::to_string(timeout_ms) + " ms");
    if (answer->status != wire::Status::Ok)
        return fail(kFailed, std::string("the desktop answered: ") + ctl::status_text(answer->status));
    return kOk;
}

int shutdown(Session& s) {
    // The desktop signals every client as it ends, this one included; the end it announces
    // is the one awaited here.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // SIGTERM is blocked, not handled, before the request goes out. The desktop's signal then
    // stays pending instead of ending this process before wait_closed sees the socket close.
    sigprocmask(SIG_BLOCK, &term, nullptr);
    int code = kOk;
    if (!s.ask(wire::Op::CtlShutdown, kAnswerLimit, code, [](wire::Writer&) {})) return code;
    // The request's Ok is not the end; only the closed connection shows the desktop stopped.
    if (!s.link.wait_closed(kAnswerLimit)) return fail(kFailed, "the desktop did not end in time");
    return kOk;
}

int send_strokes(Session& s, const std::vector<ctl::KeyStroke>& strokes) {
    int code = kOk;
    // Sends one request per stroke, each waiting for Ok; the first failure keeps the rest from
    // being sent.
    for (const auto& k : strokes) {
        if (!s.ask(wire::Op::KeyEvent, kAnswerLimit, code,
                   [&](wire::Writer& w) { w.u8(k.vk).u8(k.scan).u32(k.flags); }))
            return code;
    }
    return kOk;
}

int send_steps(Session& s, const std::vector<ctl::MouseStep>& steps) {
    int code = kOk;
    // As with keys, this sends one request per step and stops at the first failure.
    for (const auto& m : steps) {
        if (!s.ask(wire::Op::MouseEvent, kAnswerLimit, code,
                   [&](wire::Writer& w) { w.u32(m.flags).i32(m.dx).i32(m.dy).u32(m.data); }))
            return code;
    }
    return kOk;
}

int run(const std::string& command, const std::vector<std::string>& args, const Settings& settings) {
    auto expect_args = [&](std::size_t low, std::size_t high) {
        return args.size() >= low && args.size() <= high;
    };
    // Everything is checked before the desktop is reached, so that a mistake sends nothing.
    std::vector<ctl::KeyStroke> strokes;
    std::vector<ctl::MouseStep> steps;
    bool takes_timeout = command == "wait-idle";
    bool takes_button = command == "click";
    // An option is refused unless the command takes it: --timeout only for wait-idle, --button and
    // --double only for click, --window only for png.
    if ((settings.timeout_ms && !takes_timeout) || ((settings.button || settings.twice) && !takes_button) ||
        (settings.window && command != "png"))
        return fail(kUsage, "option not valid for '" + command + "' (see --help)");
    if (command == "tree" || command == "msgboxes" || command == "wait-idle" || command == "shutdown" ||
        command == "stats") {
        if (!expect_args(0, 0)) return fail(kUsage, "'" + command + "' takes no arguments");
    } else if (command == "key") {
        if (args.empty()) return fail(kUsage, "'key' wants at least one key name");
        for (const auto& name : args) {
            // Each argument is a key or a combination, and their strokes are concatenated, so 'key
            // Tab Enter' sends Tab and then Enter.
            auto result = ctl::strokes_for_combination(name);
            if (auto* error = std::get_if<ctl::ScriptError>(&result)) return fail(kUsage, error->what);
            auto& more = std::get<std::vector<ctl::KeyStroke>>(result);
            strokes.insert(strokes.end(), more.begin(), more.end());
        }
    } else if (command == "type") {
        if (args.empty()) return fail(kUsage, "'type' wants the text to type");
        std::string text;
        // Arguments are joined with one blank: "a" and "b c" become "a b c".
        for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
        auto result = ctl::strokes_for_text(text);
        if (auto* error = std::get_if<ctl::ScriptError>(&result)) return fail(kUsage, error->what);
        strokes = std::get<std::vector<ctl::KeyStroke>>(result);
    } else if (command == "click") {
        long x, y;
        // Coordinates are limited to ±100000, which fits int32_t.
        if (!expect_args(2, 2) || !parse_number(args[0].c_str(), -100000, 100000, x) ||
            !parse_number(args[1].c_str(), -100000, 100000, y))
            return fail(kUsage, "'click' wants the screen point: X Y");
        // Without --button, the left button is used.
        steps = ctl::click_steps(int32_t(x), int32_t(y), settings.button.value_or(ctl::MouseButton::left),
                                 settings.twice);
    } else if (command == "png") {
        if (!expect_args(1, 1)) return fail(kUsage, "'png' wants the file to write");
    } else {
        return fail(kUsage, "unknown command '" + command + "' (see --help)");
    }

    std::string error;
    auto link = ctl::ControlLink::open(settings.socket_path, error);
    if (!link) return fail(kUnreachable, error);
    Session session{std::move(*link)};
    if (command == "tree") return print_text(session, wire::Op::CtlTree);
    if (command == "msgboxes") return print_text(session, wire::Op::CtlMessageBoxes);
    if (command == "stats") return print_text(session, wire::Op::CtlStats);
    if (command == "wait-idle") return wait_idle(session, settings.timeout_ms.value_or(5000));
    if (command == "shutdown") return shutdown(session);
    if (command == "click") return send_steps(session, steps);
    if (command == "png") {
        std::string message;
        // The png command hands the link to write_screen_png. Its Unreachable result maps to exit
        // code 3, and anything else that is not Written maps to 1.
        auto result = ctl::write_screen_png(session.link, args[0], settings.window, message);
        if (result == ctl::PictureResult::Written) return kOk;
        return fail(result == ctl::PictureResult::Unreachable ? kUnreachable : kFailed, message);
    }
    // Both key and type end here, with the strokes built above.
    return send_strokes(session, strokes);
}

}  // namespace

// Options are read first, then the command and its arguments. The socket path is settled last,
// before run does any work.
int main(int argc, char** argv) {
    Settings settings;
    enum { kSocket = 1, kTimeout, kButton, kDouble, kWindow, kHelp };
    static const option options[] = {
        {"socket", required_argument, nullptr, kSocket}, {"timeout", required_argument, nullptr, kTimeout},
        {"button", required_argument, nullptr, kButton}, {"double", no_argument, nullptr, kDouble},
        {"window", required_argument, nullptr, kWindow}, {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0}};
    // getopt prints nothing itself. The leading ':' in the option string makes a missing value
    // come back as ':' instead of '?'.
    opterr = 0;
    int opt;
    // Options may stand anywhere ("click 10 20 --double"); "--" ends them, for a text or a
    // coordinate that begins with '-'.
    while ((opt = getopt_long(argc, argv, ":h", options, nullptr)) != -1) {
        switch (opt) {
        case kSocket: settings.socket_path = optarg; break;
        case kTimeout: {
            long ms;
            if (!parse_number(optarg, 0, 600000, ms))
                return fail(kUsage, "--timeout wants 0 to 600000 milliseconds");
            settings.timeout_ms = uint32_t(ms);
            break;
        }
        case kButton: {
            std::string b = optarg;
            if (b == "left") settings.button = ctl::MouseButton::left;
            else if (b == "right") settings.button = ctl::MouseButton::right;
            else if (b == "middle") settings.button = ctl::MouseButton::middle;
            else return fail(kUsage, "--button wants left, right or middle");
            break;
        }
        case kDouble: settings.twice = true; break;
        case kWindow: {
            // As w32ctl tree prints handles: hexadecimal, with or without 0x.
            char* end;
            errno = 0;
            // Base 16 accepts an optional 0x prefix. Zero is refused, and so is anything above 32
            // bits where long is wider.
            unsigned long h = std::strtoul(optarg, &end, 16);
            if (errno || end == optarg || *end || h == 0 || h > 0xFFFFFFFFul)
                return fail(kUsage, "--window wants a window handle as 'w32ctl tree' prints it");
            settings.window = uint32_t(h);
            break;
        }
        case 'h':
        case kHelp: usage(stdout); return kOk;
        case ':': return fail(kUsage, std::string(argv[optind - 1]) + " wants a value");
        default: return fail(kUsage, std::string("unknown option '") + argv[optind - 1] + "' (see --help)");
        }
    }
    // When no command is left after the options, usage goes to stderr and the exit code is 2.
    if (optind >= argc) {
        usage(stderr);
        return kUsage;
    }
    std::string command = argv[optind];
    std::vector<std::string> args(argv + optind + 1, argv + argc);
    // Without --socket, W32_DESKTOP decides, and an error from that lookup counts as a usage
    // error.
    if (settings.socket_path.empty()) {
        w32::wire::DesktopPath where = w32::wire::desktop_socket_path(std::getenv("W32_DESKTOP"));
        if (!where.error.empty()) return fail(kUsage, where.error);
        settings.socket_path = where.path;
    }
    return run(command, args, settings);
}
