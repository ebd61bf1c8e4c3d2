// Start-up of a test program: locale, catalogues, options, log and error files, the start
// line, slaves from the command line or the node file, and the first config file.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/locale/zvloc.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/options.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/slave_directory.h"
#include "text/char_constants.h"
#include "text/dbcs.h"

namespace tq {
namespace {

// Entries of the keyboard table, all set to zero; the count also goes into message 8 when the
// allocation fails.
constexpr std::size_t kKeyboardTableSize = 2800;
// The answer words keep at most one less than this, 19 characters, so a 25-character catalogue
// text is cut to its first 19.
constexpr std::size_t kAnswerWordSize = 20;

// A fresh start-up state; what belongs to the process (handlers, the exit guard) is kept
// apart in the process state.
void reset_startup_state() { master().startup = StartupState{}; }

// Silent wins when both flags are set, giving error mode 3. With neither flag set, the error mode
// is left as it stands.
void apply_startup_flags(short flags) {
    if (flags & TQ_STARTUP_SILENT) {
        tqSetErrorMode(3);
    } else if (flags & TQ_STARTUP_RETURN) {
        tqSetErrorMode(2);
    }
}

// The catalogue's own explanation is printed only when there is one and the error mode is not 3.
// Otherwise the code and file name go to the error log. Either way the program quits with 1011,
// and that result is returned.
short catalogue_failure(int result, const std::string &explanation, const char *file_name) {
    if (!explanation.empty() && tqGetErrorMode() != 3) {
        std::fputs(explanation.c_str(), stdout);
        std::fflush(stdout);
    } else if (std::strcmp(file_name, "TQMSG.MSG") == 0) {
        tqLogError("Error %d opening TQMSG.MSG.", result);
    } else {
        tqLogError("Error %d opening %s.", result, file_name);
    }
    return MyMasterQuit(1011);
}

short load_catalogues() {
    auto &startup = master().startup;
    catalogue::set_keep_in_memory(true);
    std::string explanation;
    int result = catalogue::open_catalogue(catalogue::kUtilitySlot, "TQUTIL.MSG", explanation);
    if (result < 0) return catalogue_failure(result, explanation, "TQUTIL.MSG");
    // Both answer words (utility messages 14 and 9) are copied out before the utility slot is
    // closed below.
    startup.affirmative_word =
        std::string(catalogue::message_text(catalogue::kUtilityBit | 14)).substr(0, kAnswerWordSize - 1);
    startup.negative_word =
        std::string(catalogue::message_text(catalogue::kUtilityBit | 9)).substr(0, kAnswerWordSize - 1);
    catalogue::close_slot(catalogue::kUtilitySlot);

    // Clearing matters: a failure on the master catalogue must not print the explanation left over
    // from the utility catalogue.
    explanation.clear();
    result = catalogue::open_catalogue(catalogue::kMasterSlot, "TQMSG.MSG", explanation);
    // Unlike the utility catalogue, the master catalogue is left open past start-up.
    if (result < 0) return catalogue_failure(result, explanation, "TQMSG.MSG");
    return 0;
}

short allocate_keyboard_table() {
    try {
        // assign replaces any earlier table. An allocation failure becomes error 8/1006 with the
        // size, so no exception leaves the C entry point.
        master().keyboard_table.assign(kKeyboardTableSize, 0);
    } catch (const std::bad_alloc &) {
        return fail_with(8, 1006, {static_cast<unsigned long>(kKeyboardTableSize)});
    }
    return 0;
}

// Prints the program description from its first newline on; one without a newline is
// printed whole.
void print_description() {
    // The text is printed from the newline itself. "demo\nruns tests\n" prints "\nruns tests\n",
    // while "demo" prints "demo" and then a newline.
    const char *description = master().startup.description;
    if (!description) return;
    const char *from = std::strchr(description, '\n');
    std::fputs(from ? from : description, stdout);
    if (!from) std::fputc('\n', stdout);
    std::fflush(stdout);
}

short enter_work_directory() {
    auto &startup = master().startup;
    // The name of the environment variable comes from message 260. If it is empty or unset,
    // nothing changes and 0 is returned.
    std::string variable = message(260);
    const char *value = variable.empty() ? nullptr : std::getenv(variable.c_str());
    if (!value) return 0;
    std::string directory = value;
    // One trailing separator is dropped: "/work/" becomes "/work". A value of just "/" becomes
    // empty, so chdir is skipped although the current directory is still recorded.
    if (!directory.empty() && (directory.back() == '/' || directory.back() == '\\'))
        directory.pop_back();
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current)) return fail_with(134, 1018, {value});
    // The current directory is recorded before chdir, so the record stands even when chdir fails.
    // A failed getcwd reports the same error as a failed chdir.
    startup.saved_directory = current;
    startup.directory_saved = true;
    if (!directory.empty() && chdir(directory.c_str()) != 0) return fail_with(134, 1018, {value});
    return 0;
}

// Opens a log or error file for appending, deleting it first under /d.
std::FILE *open_log_file(const std::string &name) {
    // unlink's result is ignored, so a log that does not exist yet is no failure.
    if (master().startup.delete_logs) unlink(name.c_str());
    return std::fopen(name.c_str(), "a");
}

short open_log_and_error_files() {
    auto &startup = master().startup;
    if (!startup.log_file_name.empty()) {
        std::FILE *log = open_log_file(startup.log_file_name);
        if (!log) return fail_with(6, 1038, {startup.log_file_name.c_str()});
        tqSetLogHandle(log);
    }
    // This start line is written after the log handle is set, whether or not a log file was named.
    log_library_text(message(251) + "\n");
    if (!startup.error_file_name.empty()) {
        std::FILE *error = nullptr;
        // When the error file has the log's name, both streams share the one handle instead of
        // opening the same file twice.
        if (startup.log_file_name.empty() || startup.log_file_name != startup.error_file_name) {
            error = open_log_file(startup.error_file_name);
            if (!error) return fail_with(6, 1036, {startup.error_file_name.c_str()});
        } else {
            error = tqGetLogHandle();
        }
        tqSetErrorHandle(error);
    }
    return 0;
}

}  // namespace
}  // namespace tq

using tq::master;

extern "C" {

short LowMasterInit(int argc, char **argv, TQQUITHOOK quit_hook, short parse_options,
                    const char *description, short startup_flags) {
    tq::LibraryCall call;
    // The locale is set and the state reset before anything else, so flags and options below write
    // into a fresh state.
    tq::locale::ZVLsetlocale(LC_ALL, "");
    tq::reset_startup_state();
    auto &startup = master().startup;
    startup.description = description;
    tq::apply_startup_flags(startup_flags);

    // With no argument vector, options are never parsed and argv[0] is taken as "".
    bool have_vector = argc > 0 && argv != nullptr;
    bool parse = parse_options && have_vector;
    if (parse && tq::first_option_pass(argc, argv) != 0) return -1;
    MyLoadDirectory(have_vector ? argv[0] : "");
    if (tq::load_catalogues() != 0) return -1;
    if (tq::allocate_keyboard_table() != 0) return -1;
    // The character constants are read by message number from the catalogue just opened, so this
    // must follow load_catalogues.
    tq::text::load_char_constants([](int n) { return tq::catalogue::message_text(n); });

    startup.quit_hook = quit_hook;
    startup.start_time = tq::local_time_text();
    tq::install_handlers();
    // The quit hook, start time and handlers are set in both cases. Without parsing, there is no
    // log, no slave registration and no config file.
    if (!parse) return 0;

    if (tq::second_option_pass(argc, argv) != 0) return -1;
    // argc and argv are stored only after the second pass succeeds, so tqGetArgc and tqGetArgv see
    // them only when options were parsed.
    startup.argc = static_cast<short>(argc);
    startup.argv = argv;
    // argv[1] matching message 210, ignoring case, prints the description and ends the process.
    // The empty test keeps an empty message from matching an empty argument.
    if (argc > 1 && tq::text::compare_ignore_case(argv[1], tq::message(210).c_str()) == 0 &&
        !tq::message(210).empty()) {
        tq::print_description();
        tq::end_process(0);
        return 0;
    }
    // The work directory comes first, so relative log and error file names are opened inside it.
    if (tq::enter_work_directory() != 0) return -1;
    if (tq::open_log_and_error_files() != 0) return -1;
    startup.program_name = argv[0];
    tq::log_library_text(tq::message(68, {startup.program_name.c_str(), startup.start_time.c_str()}));

    bool registered = false;
    if (tq::third_option_pass(argc, argv, registered) != 0) return -1;
    // The node file is read only when the third pass registered no slaves. Its result is ignored,
    // so a missing node file does not stop start-up.
    if (!registered) {
        tq::read_node_file(startup.node_file_name.empty() ? "NODE.CFG" : startup.node_file_name);
    }
    // Only -1 from the config switch fails start-up.
    if (tqTryToSwitchConfigFile() == -1) return -1;
    return 0;
}

// Options are always parsed here, with no start-up flags. Without a first slave, help is printed
// and the program quits with 1039. Any nonzero result from switching to the first slave gives -1.
short MyMasterInit(int argc, char **argv, TQQUITHOOK quit_hook, const char *description) {
    tq::LibraryCall call;
    if (LowMasterInit(argc, argv, quit_hook, 1, description, 0) != 0) return -1;
    short first = tqTryToGetFirstSlaveID(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (first == -1) {
        tq::print_help(argc > 0 && argv ? argv[0] : "");
        return MyMasterQuit(1039);
    }
    return tqSwitchSlave(first) == 0 ? 0 : -1;
}

short tqGetArgc(void) {
    tq::LibraryCall call;
    return master().startup.argc;
}

char *tqGetArgv(short index) {
    tq::LibraryCall call;
    const auto &startup = master().startup;
    // With argc 3, index 3 or -1 gives null, as does an unset argument vector.
    if (!startup.argv || index < 0 || index >= startup.argc) return nullptr;
    return startup.argv[index];
}

}  // extern "C"
