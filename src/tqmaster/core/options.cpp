// Option parsing. An argument matches when it begins with a keyword (ignoring case, over
// the keyword's length); the value is the rest after blanks and "=". A value is never taken
// from the next argument, and an argument that matches nothing is left to the program.
#include "tqmaster/core/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>

#include "platform/secrets/environment.h"
#include "platform/secrets/process_list.h"
#include "tqmaster/core/junit_results.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq {
namespace {

constexpr std::size_t kMaxFileName = 99;
constexpr std::size_t kMaxPassword = 47;
constexpr short kPasswordFileUnreadable = 1147;
constexpr short kResultsFileTwice = 1150;
constexpr short kReplyDeadlineTwice = 1151;
constexpr short kReplyDeadlineInvalid = 1152;
// A reply deadline longer than a day is a mistake, not a setting.
constexpr double kLongestReplyDeadline = 86400;

bool is_separator_char(const char *p, const char *blank, const char *equals) {
    std::size_t n = text::char_size(p);
    return (n == std::strlen(blank) && std::memcmp(p, blank, n) == 0) ||
           (n == std::strlen(equals) && std::memcmp(p, equals, n) == 0);
}

const text::CharConstants &chars() { return text::text_state().chars; }

const char *catalogue_value(const char *argument, int keyword_message) {
    std::string k = message(keyword_message);
    if (!text::starts_with_keyword(argument, k.c_str())) return nullptr;
    return option_value(argument, k.c_str(), chars().space.data(), chars().equals.data());
}

short given_twice(int message_number, short error_number, const char *program_path) {
    return fail_with(message_number, error_number, {program_path});
}

// A file name the fixed-size name fields cannot hold is refused, never opened cut short.
short store_file_name(std::string &destination, const char *value, short open_error) {
    if (std::strlen(value) > kMaxFileName) return fail_with(6, open_error, {value});
    destination = value;
    return 0;
}

// The default slave password, taken before any slave is locked, wherever /PASSWORD stands:
// the first /PASSWORD argument (then hidden from the process list), else the environment's
// variable (message 461) or the first line of the file its second one (462) names. The
// variables stay set, for a restart and for the program's children.
short take_default_password(int argc, char **argv) {
    auto &startup = master().startup;
    std::string value_variable = message(461);
    std::string file_variable = message(462);
    secrets::EnvironmentSecret from_environment = secrets::secret_from_environment(
        value_variable.c_str(), file_variable.c_str(), secrets::AfterReading::kKeep);
    for (int i = 1; i < argc; ++i) {
        const char *value = catalogue_value(argv[i], 431);
        if (value == nullptr) continue;
        startup.default_password = std::string(value).substr(0, kMaxPassword);
        const secrets::ArgumentSecret place{i, static_cast<std::size_t>(value - argv[i])};
        secrets::hide_in_process_list(argc, argv, {&place, 1});
        return 0;
    }
    switch (from_environment.source) {
        case secrets::EnvironmentSecret::Source::kNone:
            break;
        case secrets::EnvironmentSecret::Source::kValue:
        case secrets::EnvironmentSecret::Source::kFile:
            startup.default_password = from_environment.value.substr(0, kMaxPassword);
            break;
        case secrets::EnvironmentSecret::Source::kUnreadableFile:
            return fail_with(6, kPasswordFileUnreadable, {from_environment.file.c_str()});
    }
    return 0;
}

// The reply deadline from its text (seconds, fractions allowed); 0 or more, 0 is none (the
// wait lasts for ever).
short set_reply_deadline(const char *value) {
    char *end = nullptr;
    double seconds = std::strtod(value, &end);
    if (end == value || *end != '\0' || !(seconds >= 0) || seconds > kLongestReplyDeadline)
        return fail_with(476, kReplyDeadlineInvalid, {value});
    master().session.reply_deadline =
        std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
    return 0;
}

// What the command line did not give, from the environment (a CI job sets it once).
short environment_settings(bool deadline_seen) {
    std::string results_variable = message(471);
    const char *results = results_variable.empty() ? nullptr : std::getenv(results_variable.c_str());
    if (!master().results.file_seen && results && *results) results::begin(results);
    std::string deadline_variable = message(473);
    const char *deadline =
        deadline_variable.empty() ? nullptr : std::getenv(deadline_variable.c_str());
    if (!deadline_seen && deadline && *deadline) return set_reply_deadline(deadline);
    return 0;
}

short lock_by_name(const char *value, bool &registered) {
    std::string name = value;
    short seconds = 0;
    if (auto colon = name.rfind(':'); colon != std::string::npos) {
        seconds = static_cast<short>(std::atoi(name.c_str() + colon + 1));
        name.resize(colon);
    }
    if (tqTimeOutLockSlaves(name.c_str(), 1, seconds) == -1) return -1;
    if (tqTryToGetFirstSlaveIDUsingName(name.c_str()) == -1) return -1;
    registered = true;
    return 0;
}

// A fixed option that may be given once: puts its value into the environment, or, the second
// time, writes the fixed complaint to the log (standard output this early) and says so.
bool set_once(bool &seen, const char *variable, const char *argument, const char *keyword,
              const char *program, int error_number, const char *complaint) {
    if (seen) {
        char line[512];
        std::snprintf(line, sizeof line, complaint, program, error_number);
        log_library_text(line);
        return true;
    }
    seen = true;
    setenv(variable, option_value(argument, keyword, " ", "="), 1);
    return false;
}

}  // namespace

const char *option_value(const char *argument, const char *keyword, const char *blank,
                         const char *equals) {
    const char *p = argument;
    for (const char *k = keyword; *k && *p; k = text::next_char(k)) p = text::next_char(p);
    while (*p && is_separator_char(p, blank, equals)) p = text::next_char(p);
    return p;
}

void print_help(const char *program_path) {
    std::fputs(message(433, {program_path}).c_str(), stdout);
    std::fputs(message(432).c_str(), stdout);
    std::fputs(message(356).c_str(), stdout);
    std::fflush(stdout);
}

short first_option_pass(int argc, char **argv) {
    auto &startup = master().startup;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (text::starts_with_keyword(argument, "/i")) {
            if (set_once(startup.language_seen, "LANGUAGE", argument, "/i", argv[0], 1089,
                         "%s:%d - You may only specify one language on the command line\n"))
                return MyMasterQuit(1089);
        } else if (text::starts_with_keyword(argument, "/m")) {
            if (set_once(startup.base_directory_seen, "TQLOAD", argument, "/m", argv[0], 1086,
                         "%s:%d - You man only specify one base message directory\n"))
                return MyMasterQuit(1086);
        } else if (text::starts_with_keyword(argument, "/d")) {
            startup.delete_logs = true;
        }
    }
    return 0;
}

short second_option_pass(int argc, char **argv) {
    auto &startup = master().startup;
    master().session.reply_deadline = kDefaultReplyDeadline;
    results::begin({});
    master().results.file_seen = false;
    bool deadline_seen = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (const char *value = catalogue_value(argument, 97)) {
            if (startup.error_file_seen) return given_twice(96, 1035, argv[0]);
            startup.error_file_seen = true;
            if (store_file_name(startup.error_file_name, value, 1036)) return -1;
        } else if (const char *value = catalogue_value(argument, 98)) {
            if (startup.log_file_seen) return given_twice(99, 1037, argv[0]);
            startup.log_file_seen = true;
            if (store_file_name(startup.log_file_name, value, 1038)) return -1;
        } else if (const char *value = catalogue_value(argument, 249)) {
            if (startup.work_directory_seen) return given_twice(248, 1087, argv[0]);
            startup.work_directory_seen = true;
            setenv("TQWORK", value, 1);
        } else if (const char *value = catalogue_value(argument, 470)) {
            if (master().results.file_seen) return given_twice(474, kResultsFileTwice, argv[0]);
            results::begin(value);
            master().results.file_seen = true;
        } else if (const char *value = catalogue_value(argument, 472)) {
            if (deadline_seen) return given_twice(475, kReplyDeadlineTwice, argv[0]);
            deadline_seen = true;
            if (set_reply_deadline(value) != 0) return -1;
        }
    }
    return environment_settings(deadline_seen);
}

short third_option_pass(int argc, char **argv, bool &registered) {
    auto &startup = master().startup;
    if (take_default_password(argc, argv) != 0) return -1;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (catalogue_value(argument, 357)) {
            print_help(argv[0]);
            tqMasterQuit(0);
            return 0;
        } else if (const char *value = catalogue_value(argument, 119)) {
            if (startup.node_file_seen) return given_twice(123, 1033, argv[0]);
            startup.node_file_seen = true;
            startup.node_file_name = value;
        } else if (const char *value = catalogue_value(argument, 90)) {
            if (startup.slave_seen) return given_twice(91, 1034, argv[0]);
            startup.slave_seen = true;
            if (tqRegisterSlave(value, "", "", "", "", "") == -1) return -1;
            registered = true;
        } else if (const char *value = catalogue_value(argument, 378)) {
            if (startup.slave_seen) return given_twice(91, 1034, argv[0]);
            startup.slave_seen = true;
            if (lock_by_name(value, registered) == -1) return -1;
        } else if (catalogue_value(argument, 431)) {
            if (startup.password_seen) return given_twice(434, 1141, argv[0]);
            startup.password_seen = true;
        }
    }
    return 0;
}

}  // namespace tq
