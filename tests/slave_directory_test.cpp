// The slave directory without a network: registration and reuse of records, look-ups by
// fields and by name pattern, slave information, and the wildcard matcher it relies on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/file_text.h"
#include "support/master_in_process.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/slave_directory.h"

namespace {

// SetUp aborts the test when the in-process master cannot be started, and TearDown deregisters
// every slave, so no record from one test is left in the directory for the next.
class SlaveDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tqtest::start_master_in_process()); }
    void TearDown() override { DeRegisterAllSlaves(); }
};

TEST_F(SlaveDirectoryTest, RegistrationKeepsIndexesAndReusesRecords) {
    // A first registration gets index 0 and a new identifier index 1. Registering the first
    // identifier again returns its existing index 0 and overwrites the stored fields: the short
    // name becomes NEW and the field becomes bench, as read back below.
    EXPECT_EQ(tqRegisterSlave("00000000/00007F000002", "SAP", "LINUX_", "0000", "0000", "lab"), 0);
    EXPECT_EQ(tqRegisterSlave("00000000/00007F000003", "", "", "", "", ""), 1);
    EXPECT_EQ(tqRegisterSlave("00000000/00007F000002", "NEW", "", "", "", "bench"), 0);
    // Each buffer is its field's width plus the terminator: 3 characters for the short name and 10
    // for the field. A null pointer passed for a field skips that field.
    char short_name[4], field[11];
    ASSERT_EQ(tqGetSlaveInfo(0, nullptr, short_name, nullptr, nullptr, nullptr, field), 0);
    EXPECT_STREQ(short_name, "NEW");
    EXPECT_STREQ(field, "bench");

    // A second deregistration of the same index fails with -1 and errno 1008. The next new
    // identifier then fills the freed slot 0 instead of taking index 2.
    EXPECT_EQ(tqDeRegisterSlave(0), 0);
    EXPECT_EQ(tqDeRegisterSlave(0), -1);
    EXPECT_EQ(tqGetErrno(), 1008);
    EXPECT_EQ(tqRegisterSlave("00000000/00007F000009", "", "", "", "", ""), 0);
    // Slots 0 and 1 are in use here, so -1, 2 and 99 name no slave. The name query rejects each of
    // them with -1 even when its buffer is null.
    for (short bad : {-1, 2, 99}) EXPECT_EQ(tqGetSlaveName(bad, nullptr), -1) << bad;
}

TEST_F(SlaveDirectoryTest, LongFieldsAreCutToTheirWidths) {
    std::string long_text(100, 'x');
    // Every argument is 100 characters long, so each one is cut to its stored width. Read back,
    // the identifier has 29 characters, the short name 3, the OS 6, the field 10, and the name and
    // password 47 each.
    short index = tqRegisterSlave(long_text.c_str(), long_text.c_str(), long_text.c_str(),
                                  long_text.c_str(), long_text.c_str(), long_text.c_str());
    tqRegisterSlaveName(long_text.c_str(), long_text.c_str());
    tqSetSlavePassword(index, long_text.c_str());
    char id[30], short_name[4], os[7], shell[5], driver[5], field[11], name[48], password[48];
    ASSERT_EQ(tqGetSlaveInfo(index, id, short_name, os, shell, driver, field), 0);
    EXPECT_EQ(std::strlen(id), 29u);
    EXPECT_EQ(std::strlen(short_name), 3u);
    EXPECT_EQ(std::strlen(os), 6u);
    EXPECT_EQ(std::strlen(field), 10u);
    tqGetSlaveName(index, name);
    tqGetSlavePassword(index, password);
    EXPECT_EQ(std::strlen(name), 47u);
    EXPECT_EQ(std::strlen(password), 47u);
    // A null password clears the stored one, so it reads back as an empty string.
    tqSetSlavePassword(index, nullptr);
    tqGetSlavePassword(index, password);
    EXPECT_STREQ(password, "");
}

// A, B and C get indexes 0, 1 and 2. B and C share the field "two", and C alone has the short name
// TTY.
TEST_F(SlaveDirectoryTest, LookUpsByFieldsAndByNamePattern) {
    tqRegisterSlave("A", "SAP", "LINUX_", "0000", "0000", "one");
    tqRegisterSlave("B", "SAP", "LINUX_", "0000", "0000", "two");
    tqRegisterSlave("C", "TTY", "LINUX_", "0000", "0000", "two");
    tqRegisterSlaveName("A", "SAPLINUX_00000000000000007F000002ONE");
    tqRegisterSlaveName("B", "SAPLINUX_00000000000000007F000003TWO");
    tqRegisterSlaveName("C", "TTYLINUX_00000000000000007F000004TWO");

    // Null and "" both leave a criterion open, so only the field "two" filters: B at index 1 is
    // found first and C at 2 next. Searching past the last match gives -1 with errno 1007, and a
    // start index of -2 gives -1. An identifier that is not registered gives errno 1010 from the
    // Try form, and the plain form also returns -1.
    EXPECT_EQ(tqTryToGetFirstSlaveID(nullptr, "", nullptr, nullptr, nullptr, "two"), 1);
    EXPECT_EQ(tqTryToGetNextSlaveID(1, nullptr, nullptr, nullptr, nullptr, nullptr, "two"), 2);
    EXPECT_EQ(tqTryToGetNextSlaveID(2, nullptr, nullptr, nullptr, nullptr, nullptr, "two"), -1);
    EXPECT_EQ(tqGetErrno(), 1007);
    EXPECT_EQ(tqTryToGetNextSlaveID(-2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tqTryToGetFirstSlaveID("Z", nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tqGetErrno(), 1010);
    EXPECT_EQ(tqGetFirstSlaveID("Z", nullptr, nullptr, nullptr, nullptr, nullptr), -1);

    // "sap*" matches the upper-case name at index 0. "*two" searched after index 0 finds B, each
    // "?" stands for exactly one character, and a pattern that matches no name gives errno 1010.
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("sap*"), 0);
    EXPECT_EQ(tqTryToGetNextSlaveIDUsingName(0, "*two"), 1);
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("???LINUX_*04TWO"), 2);
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("NOSUCH*"), -1);
    EXPECT_EQ(tqGetErrno(), 1010);
}

// The TEMPLATE row names the template and its columns. Each data row then registers one slave in
// file order. The second row's empty columns read back empty, and its escaped quotes come back as
// plain quotes. A missing file gives -1.
TEST_F(SlaveDirectoryTest, NodeFileRegistersEveryRow) {
    tqtest::TempDir dir;
    std::string path = dir / "NODE.CFG";
    tqtest::write_file(path,
                       "TEMPLATE SAP_TEMPLATE NODE: SHORTNAME: OSNAME: SHELL: DRIVER: FIELD: FULLNAME:\n"
                       "SAP_TEMPLATE \"00000000/00007F000002\" \"SAP\" \"LINUX_\" \"0000\" \"0000\" "
                       "\"lab\" \"SAPLINUX_000000000000000000007F000002lab\"\n"
                       "SAP_TEMPLATE \"00000000/00007F000003\" \"\" \"\" \"\" \"\" \"\" \"CUSTOM \\\"NAME\\\"\"\n");
    EXPECT_EQ(tq::read_node_file(path), 0);
    char name[48], os[7];
    tqGetSlaveName(1, name);
    EXPECT_STREQ(name, "CUSTOM \"NAME\"");
    tqGetSlaveInfo(1, nullptr, nullptr, os, nullptr, nullptr, nullptr);
    EXPECT_STREQ(os, "");
    tqGetSlaveInfo(0, nullptr, nullptr, os, nullptr, nullptr, nullptr);
    EXPECT_STREQ(os, "LINUX_");
    EXPECT_EQ(tq::read_node_file(dir / "missing.cfg"), -1);
}

// An identifier is hexadecimal digits: one that is not stops the reading with the file, the
// line and the value (read leniently it was the address 0.0.0.0, this host).
TEST_F(SlaveDirectoryTest, NodeFileIdentifierMustBeHexadecimal) {
    struct Case {
        const char *identifier;
        bool valid;
    };
    const Case cases[] = {
        {"00000000/00007F000002", true},
        {"0000000A/7f000002", true},  // a short node has leading zeros; either case
        {"7F000002", true},           // the node alone keeps the previous network
        {"/7F000002", true},
        {"SLAVE-ONE", false},
        {"00000000/00007F00000G", false},
        {"0000000G/00007F000002", false},
        {"00000000/", false},
        {"", false},
        {"00000000/00007F000002 ", false},
        {"00000000/100007F000002", false},  // 13 node digits: more than the node holds
        {"100000000/00007F000002", false},  // 9 network digits
    };
    tqtest::TempDir dir;
    const std::string path = dir / "NODE.CFG";
    // Error messages are sent to a temporary file, so each case can read back the text it caused.
    std::FILE *errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    tqSetErrorHandle(errors);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.identifier + "\"");
        // The directory is cleared for each case, so index 0 holds the good row and index 1 holds
        // only the row under test.
        DeRegisterAllSlaves();
        tqtest::write_file(path, std::string("TEMPLATE SAP_TEMPLATE NODE: SHORTNAME: OSNAME: SHELL: "
                                             "DRIVER: FIELD: FULLNAME:\n"
                                             "SAP_TEMPLATE \"00000000/00007F000003\"\n\n") +
                                     "SAP_TEMPLATE \"" + c.identifier + "\" \"\" \"\" \"\" \"\" \"\" " +
                                     "\"NAME\"\n");
        // Rewinding and truncating the capture file leaves each case with only its own messages.
        std::rewind(errors);
        ASSERT_EQ(ftruncate(fileno(errors), 0), 0);
        if (c.valid) {
            // A valid identifier is registered at index 1 and can be found again by the same text
            // it was written with, including a lower-case or node-only form.
            EXPECT_EQ(tq::read_node_file(path), 0);
            EXPECT_EQ(tqTryToGetFirstSlaveID(c.identifier, nullptr, nullptr, nullptr, nullptr,
                                             nullptr),
                      1);
            continue;
        }
        EXPECT_EQ(tq::read_node_file(path), -1);
        EXPECT_EQ(tqGetErrno(), 1153);
        // The row before it stays; the bad one is not registered.
        EXPECT_EQ(tqGetSlaveName(1, nullptr), -1);
        // The capture is flushed before it is read back, because stream writes may still be
        // buffered.
        std::fflush(errors);
        std::rewind(errors);
        std::string text;
        for (int ch; (ch = std::fgetc(errors)) != EOF;) text += static_cast<char>(ch);
        EXPECT_NE(text.find(path + " - Line #4: Slave identifier " + c.identifier +
                            " is not hexadecimal (network/node, e.g. 00000000/00007F000001)"),
                  std::string::npos)
            << text;
    }
    // The default error handle is restored before the capture file is closed, so later messages
    // are not written to a closed stream.
    tqSetErrorHandle(nullptr);
    std::fclose(errors);
}

// "?" matches one character and "*" any run, including an empty one. The escape "/" makes "*", "?"
// or "/" literal, and "/" before any other character stays ordinary. "H?llo" matches HELLO. The
// whole text must be used up, and the long "*a*a..." case must finish with no match. In line mode
// with width 4, "ab\ncd" matches "ab  cd", because the blanks fill the 4-column line. A non-blank
// before the break fails, and with line mode off the same pair does not match.
TEST_F(SlaveDirectoryTest, WildcardMatcher) {
    struct Case {
        const char *text;
        const char *pattern;
        short line_width;
        short line_mode;
        short result;
    } cases[] = {
        {"HELLO", "H?llo", 0, 0, 1},
        {"HELLO", "*ell*", 0, 0, 1},
        {"a*b", "a/*b", 0, 0, 1},
        {"axb", "a/*b", 0, 0, 0},
        {"a?b", "a/?b", 0, 0, 1},
        {"a/b", "a//b", 0, 0, 1},
        {"a/b", "a/b", 0, 0, 1},           // escape before anything else is ordinary
        {"abc", "abcd", 0, 0, 0},
        {"abcd", "abc", 0, 0, 0},          // the whole text must match
        {"", "*", 0, 0, 1},
        {"abc", "a*c*", 0, 0, 1},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", 0, 0, 0},
        // Line mode: "\n" demands blanks to the end of the line, then the next line.
        {"ab  cd", "ab\ncd", 4, 1, 1},
        {"ab  cd  ", "ab\ncd*", 4, 1, 1},
        {"abx cd  ", "ab\ncd", 4, 1, 0},
        {"ab  cd", "ab\ncd", 4, 0, 0},
        {"ab  ", "ab\n", 4, 1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EquivalentWindow(c.text, c.pattern, c.line_width, c.line_mode, nullptr, nullptr),
                  c.result)
            << c.text << " / " << c.pattern;
    }
    int text_count = -1, pattern_count = -1;
    EXPECT_EQ(EquivalentWindow("a*bc", "a/*b?", 0, 0, &text_count, &pattern_count), 1);
    EXPECT_EQ(text_count, 4);
    EXPECT_EQ(pattern_count, 5);
    // A tab in the text and the pattern makes the matcher fail with -1 and errno 1032, not just
    // report no match.
    EXPECT_EQ(EquivalentWindow("a\tb", "a\tb", 0, 0, nullptr, nullptr), -1);
    EXPECT_EQ(tqGetErrno(), 1032);
}

}  // namespace
