// The unit tests' host library for the config-table module: the state functions a host
// defines, a recording reporter, and an allocation limit to exercise running out of memory.
#include "config_test_host.h"

#include <cstdlib>
#include <new>

#include "config/config_host.h"
#include "config/config_state.h"
#include "support/file_text.h"
#include "tqmaster.h"
#include "text/text_state.h"

namespace tqtest {
namespace {

// A plain constant-initialised value: operator new reads it, so it must not allocate.
std::size_t allocation_limit = 0;

}  // namespace

// A size of 0 turns the limit off. Any other size makes operator new throw for every request of at
// least that many bytes.
void fail_allocations_from(std::size_t size) {
    allocation_limit = size;
}

// A function-local static shared by the tests and the callbacks below. Each SetUp overwrites it
// with a default host.
ConfigTestHost &config_test_host() {
    static ConfigTestHost host;
    return host;
}

// Lets gtest print a LoggedMessage in a failure, for example: message 6 ("a.cfg").
std::ostream &operator<<(std::ostream &out, const LoggedMessage &message) {
    out << "message " << message.number << " (";
    for (std::size_t i = 0; i < message.args.size(); ++i)
        out << (i ? ", " : "") << '"' << message.args[i] << '"';
    return out << ")";
}

// Releases the config state first, then clears the text state (such as the lead bytes) and the
// host's arguments, keyword and recorded reports.
void ConfigTableTest::SetUp() {
    tq::config::release_config_state();
    tq::text::text_state() = tq::text::TextState{};
    config_test_host() = ConfigTestHost{};
}

// The limit is reset first, so releasing state and gtest's own work never run into it.
void ConfigTableTest::TearDown() {
    fail_allocations_from(0);
    tq::config::release_config_state();
}

std::string ConfigTableTest::write_config(const std::string &name, const std::string &bytes) {
    std::string path = dir_ / name;
    write_file(path, bytes);
    return path;
}

std::string ConfigTableTest::load_config(const std::string &name, const std::string &bytes) {
    std::string path = write_config(name, bytes);
    EXPECT_EQ(tqSetupConfigTable(path.c_str()), 0);
    EXPECT_EQ(messages(), std::vector<LoggedMessage>{});
    return path;
}

// Uses the try forms so the end of the column passes silently. The template's cursor is left on
// its last row.
std::vector<std::string> ConfigTableTest::column(const char *template_name, const char *field) {
    std::vector<std::string> values;
    for (char *value = tqTryToGetFirstTableData(template_name, field); value;
         value = tqTryToGetNextTableData(template_name, field))
        values.emplace_back(value);
    return values;
}

}  // namespace tqtest

namespace {

// Number arguments become decimal text, so expectations compare strings only: subscript -1 is
// recorded as "-1".
void record_message(int number, tq::MessageArgs args) {
    tqtest::LoggedMessage message{number, {}};
    for (const tq::MessageArg &arg : args) {
        message.args.push_back(arg.kind == tq::MessageArg::Kind::Text ? std::string(arg.text)
                                                                      : std::to_string(arg.number));
    }
    tqtest::config_test_host().messages.push_back(std::move(message));
}

short record_error(short error_number) {
    tqtest::config_test_host().errors.push_back(error_number);
    return -1;
}

int argument_count() {
    return static_cast<int>(tqtest::config_test_host().arguments.size());
}

// at() throws std::out_of_range for an index outside the argument list.
const char *argument(int index) {
    return tqtest::config_test_host().arguments.at(index).c_str();
}

const char *keyword() {
    return tqtest::config_test_host().config_keyword.c_str();
}

}  // namespace

namespace tq::config {

// Hands the config module these callbacks: reporting, error recording, and the command line with
// its keyword.
const ConfigHost &config_host() {
    static const ConfigHost host{record_message, record_error, argument_count, argument, keyword};
    return host;
}

ConfigState &config_state() {
    static ConfigState state;
    return state;
}

}  // namespace tq::config

namespace tq::text {

TextState &text_state() {
    static TextState state;
    return state;
}

}  // namespace tq::text

// The allocation limit: large requests fail on demand, everything else goes to malloc.
void *operator new(std::size_t size) {
    if (tqtest::allocation_limit != 0 && size >= tqtest::allocation_limit) throw std::bad_alloc();
    // A zero-size request still gets a distinct non-null block by asking malloc for 1 byte.
    if (void *block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size) {
    return ::operator new(size);
}
// Every delete form calls free, matching the malloc in operator new.
void operator delete(void *block) noexcept {
    std::free(block);
}
void operator delete[](void *block) noexcept {
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept {
    std::free(block);
}
