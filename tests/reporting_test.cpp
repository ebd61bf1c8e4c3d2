// Reporting inside one process: the screen layout writer, the fatal text bound, allocation
// failures, the argument getters and the error modes, with the shipped catalogue loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tqmaster.h"
#include "support/master_in_process.h"
#include "tqmaster/core/master_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define TQ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_UNDER_ASAN 1
#endif
#endif

namespace {

class ReportingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tqtest::start_master_in_process());
        tqSetErrorMode(1);
        errors = std::tmpfile();
        tqSetErrorHandle(errors);
        tq::master().startup.program_name = "prog";
    }
    void TearDown() override {
        tqSetErrorHandle(nullptr);
        std::fclose(errors);
    }
    std::string written() {
        std::fflush(errors);
        std::rewind(errors);
        std::string out;
        for (int c; (c = std::fgetc(errors)) != EOF;) out += static_cast<char>(c);
        return out;
    }
    std::FILE *errors = nullptr;
};

TEST_F(ReportingTest, LowLogWindowLaysTextOnTheGridAndStopsAtItsEnd) {
    auto &screen = tq::master().screen;
    screen.rows = 3;
    screen.columns = 6;
    tqLowLogWindow("abcdefghij", 1, 1, 3);
    // Row 0 skipped; each row shows columns - 1 cells, the window cells from the text, and
    // one more character is skipped at the end of each row.
    EXPECT_EQ(written(), "\n abc \n efg \n");

    // A text that ends early leaves the rest of its row blank and no further rows.
    std::rewind(errors);
    ASSERT_EQ(ftruncate(fileno(errors), 0), 0);
    tqLowLogWindow("ab", 0, 0, 6);
    EXPECT_EQ(written(), "\nab   \n");
}

TEST_F(ReportingTest, ErrorModes) {
    tqSetErrorMode(3);
    tqLogErrorInt(0, 6, "quiet.cfg");
    EXPECT_EQ(MyMasterQuit(1060), -1);
    EXPECT_EQ(tqGetErrno(), 1060);
    EXPECT_EQ(written(), "");

    tqSetErrorMode(2);
    tqLogErrorInt(0, 202, "Login");
    EXPECT_EQ(MyMasterQuit(1062), -1);
    EXPECT_EQ(tqGetErrno(), 1062);
    EXPECT_EQ(written(), "prog\nTemplate Login is not defined\n");
}

TEST_F(ReportingTest, AllocationFailureIsReportedAndReturnsNull) {
#ifdef TQ_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer stops on impossible sizes by design";
#endif
    tqSetErrorMode(2);
    void *huge = MyMalloc(SIZE_MAX / 2);
    EXPECT_EQ(huge, nullptr);
    EXPECT_EQ(tqGetErrno(), 1019);
    EXPECT_NE(written().find("bytes could not be allocated"), std::string::npos) << written();
    void *block = MyMalloc(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(block)[15], 0);
    MyFree(block);
    MyFree(nullptr);
}

TEST_F(ReportingTest, FatalTextIsCutAt199Characters) {
    std::string long_text(300, 'x');
    EXPECT_EXIT(
        {
            tqFatalError("%s", long_text.c_str());
        },
        ::testing::ExitedWithCode(1), "");
    // The child wrote into the shared temporary file before exiting.
    std::string out = written();
    EXPECT_NE(out.find("prog\n" + std::string(199, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(out.find(std::string(200, 'x')), std::string::npos);
}

TEST(Arguments, GetArgvOutsideTheVectorIsNull) {
    char a0[] = "prog", a1[] = "one";
    char *argv[] = {a0, a1, nullptr};
    tq::master().startup.argc = 2;
    tq::master().startup.argv = argv;
    EXPECT_EQ(tqGetArgc(), 2);
    EXPECT_STREQ(tqGetArgv(1), "one");
    EXPECT_EQ(tqGetArgv(2), nullptr);
    EXPECT_EQ(tqGetArgv(-1), nullptr);
}

}  // namespace
