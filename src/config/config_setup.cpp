// Setting up a config file: replacing the loaded tables with those of a newly parsed file,
// carrying template positions across, and the name the module reports.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "config/config_parser.h"
#include "config/config_positions.h"
#include "config/config_host.h"
#include "config/config_report.h"
#include "config/config_state.h"
#include "tqmaster.h"
#include "text/dbcs.h"

namespace tq::config {
namespace {

constexpr short kErrorOpen = 1060;
constexpr short kErrorOutOfMemory = 1019;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// At most kFileNameLimit bytes of `path`, never cutting a character in two.
std::string bounded_path(const std::string &path) {
    if (path.size() <= kFileNameLimit) return path;
    const char *start = path.c_str();
    const char *end = start;
    while (static_cast<std::size_t>(text::next_char(end) - start) <= kFileNameLimit)
        end = text::next_char(end);
    return std::string(start, end);
}

// The name as parser messages show it: as given when it holds a "/", else under the
// current directory.
std::string full_path_for(const std::string &name) {
    if (name.find('/') != std::string::npos) return bounded_path(name);
    std::error_code error;
    std::string path = std::filesystem::current_path(error).string();
    if (error) path.clear();
    if (!path.empty() && path.back() != '/') path += '/';
    return bounded_path(path + name);
}

// No file is loaded afterwards; the saved positions stay.
void forget_file(ConfigState &state) {
    state.tables = ConfigTables{};
    state.file_name.clear();
    state.full_path.clear();
}

short setup(const char *file_name) {
    ConfigState &state = config_state();
    const std::string name = file_name ? file_name : "";
    // A name too long for the saved-position records is refused, never opened cut short.
    if (name.empty() || name.size() > kFileNameLimit)
        return config_report(6, {name.c_str()}, kErrorOpen);

    if (!state.file_name.empty()) save_positions(state);
    forget_file(state);
    state.file_name = name;
    state.full_path = full_path_for(name);

    UniqueFile file(std::fopen(name.c_str(), "r"));
    ParseResult result =
        file ? parse_config(file.get(), state.full_path, state.tables) : ParseResult::ReadError;
    if (result != ParseResult::Parsed) {
        // Partly built tables go too, so the next set-up starts clean.
        forget_file(state);
        if (result == ParseResult::ReadError) return config_report(6, {name.c_str()}, kErrorOpen);
        return -1;
    }
    restore_positions(state);
    return 0;
}

short out_of_memory(std::size_t requested) {
    forget_file(config_state());
    return config_report(8, {static_cast<long>(requested)}, kErrorOutOfMemory);
}

}  // namespace
}  // namespace tq::config

using namespace tq::config;

extern "C" {

TQ_API short tqSetupConfigTable(const char *file_name) {
    tq::config::HostCall call;
    try {
        return setup(file_name);
    } catch (const OutOfMemory &failure) {
        return out_of_memory(failure.requested);
    } catch (const std::bad_alloc &) {
        return out_of_memory(0);
    }
}

TQ_API char *tqGetConfigFileName(void) {
    tq::config::HostCall call;
    return config_state().file_name.data();
}

}  // extern "C"
