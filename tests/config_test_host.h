// A host for the config-table module in unit tests: it records every message the module
// logs (number and arguments as text) and every error number its failure step sets, and
// plays the test program's command line and config keyword.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tqtest {

struct LoggedMessage {
    int number = 0;
    std::vector<std::string> args;

    bool operator==(const LoggedMessage &) const = default;
};

std::ostream &operator<<(std::ostream &out, const LoggedMessage &message);

struct ConfigTestHost {
    std::vector<LoggedMessage> messages;
    std::vector<short> errors;
    std::vector<std::string> arguments{"testprog"};  // argv, program name first
    std::string config_keyword = "-config";
};

ConfigTestHost &config_test_host();

// From now on memory requests of at least `size` bytes fail; 0 lifts the limit.
void fail_allocations_from(std::size_t size);

// Each test starts with no config file loaded, built-in character constants, no lead
// bytes and an empty record, and gets its own temporary folder.
class ConfigTableTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to `name` in the test's folder and returns the file's path.
    std::string write_config(const std::string &name, const std::string &bytes);
    // Writes and sets up a config file, expecting success.
    std::string load_config(const std::string &name, const std::string &bytes);

    std::vector<LoggedMessage> &messages() { return config_test_host().messages; }
    std::vector<short> &errors() { return config_test_host().errors; }
    void forget_reports() {
        messages().clear();
        errors().clear();
    }
    // Every value of a field, walked with the try forms of First and Next.
    static std::vector<std::string> column(const char *template_name, const char *field);

    TempDir dir_;
};

}  // namespace tqtest
