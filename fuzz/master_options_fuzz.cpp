// A test program's command line fed any arguments: the three option passes with the shipped
// catalogue's keywords, on a fresh start-up state, in error mode 3 (a refused option returns).
// Stored values stay within their fields. Input: a byte of flags (bit 0: double-byte lead
// bytes), then the arguments, separated by NUL bytes.
//
// The help keyword (it ends the program by design) and the lock-by-name keyword (it asks the
// network and waits a second between tries) are left out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "text/char_constants.h"
#include "text/dbcs.h"
#include "text/text_state.h"
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/options.h"
#include "tqmaster/core/reporting.h"

namespace {

namespace cat = tq::catalogue;

// The shipped catalogue beside this program (the build's bin folder), kept in memory.
void start_library() {
    static const bool started = [] {
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        MyLoadDirectory(self.c_str());
        cat::set_keep_in_memory(true);
        std::string explanation;
        if (cat::open_catalogue(cat::kMasterSlot, "TQMSG.MSG", explanation) != cat::kMasterSlot)
            std::abort();
        tq::text::load_char_constants([](int n) { return cat::message_text(n); });
        return true;
    }();
    (void)started;
}

bool left_out(const std::string &argument) {
    for (int keyword : {357, 378}) {
        std::string text = tq::message(keyword);
        if (!text.empty() && tq::text::starts_with_keyword(argument.c_str(), text.c_str()))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    start_library();
    auto &state = tq::text::text_state();
    state.lead_bytes = {};
    if (data[0] & 1) state.lead_bytes = {{{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}}};

    std::vector<std::string> arguments{"fuzzed-program"};
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] != 0) {
            current += static_cast<char>(data[i]);
            continue;
        }
        if (!left_out(current)) arguments.push_back(current);
        current.clear();
    }
    if (!current.empty() && !left_out(current)) arguments.push_back(current);
    std::vector<char *> argv;
    for (auto &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());

    auto &startup = tq::master().startup;
    std::string load_directory = startup.load_directory;
    startup = tq::StartupState{};
    startup.load_directory = load_directory;
    startup.load_directory_set = true;
    tq::master().slaves.records.clear();
    tq::master().slaves.current = -1;
    tqSetErrorMode(3);

    bool registered = false;
    if (tq::first_option_pass(argc, argv.data()) == 0 &&
        tq::second_option_pass(argc, argv.data()) == 0)
        tq::third_option_pass(argc, argv.data(), registered);

    if (startup.error_file_name.size() > 99 || startup.log_file_name.size() > 99) std::abort();
    if (startup.default_password.size() > 47) std::abort();
    if (registered != !tq::master().slaves.records.empty()) std::abort();
    return 0;
}
