// Report lines in files, the date in log lines, and the string table's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "wyndrack/report_file.h"
#include "wyndrack/string_table.h"

namespace {

// Each LF in the text is written as CR LF, as "two\nlines\n" shows, and a text with no final
// newline is written as it stands. A path inside a directory that does not exist gives
// open_failed.
TEST(ReportFile, AppendsWithCarriageReturnLineEnds) {
    tqtest::TempDir dir;
    const std::string path = dir / "run.log";
    EXPECT_EQ(wr::append_text(path, "Began\n"), wr::AppendResult::written);
    EXPECT_EQ(wr::append_text(path, "two\nlines\n"), wr::AppendResult::written);
    EXPECT_EQ(wr::append_text(path, "no end"), wr::AppendResult::written);
    EXPECT_EQ(tqtest::read_file(path), "Began\r\ntwo\r\nlines\r\nno end");
    EXPECT_EQ(wr::append_text(dir / "missing" / "x.log", "a\n"), wr::AppendResult::open_failed);
}

TEST(ReportFile, TimeIsTwentyFourCharactersInEnglish) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const struct {
        std::time_t when;
        const char* text;
    } cases[] = {
        {1797133592, "Sun Dec 13 03:46:32 2026"},
        {0, "Thu Jan  1 00:00:00 1970"},
        {951782400, "Tue Feb 29 00:00:00 2000"},
    };
    for (const auto& c : cases) EXPECT_EQ(wr::log_time_text(c.when), c.text);
}

// Arguments fill the table text's conversions in order. A text argument that holds conversion
// characters is copied as it stands. With too few arguments the conversion is left as written, and
// an unknown id gives a message that names the id.
TEST(StringTable, FillsArgumentsAndNamesMissingTexts) {
    EXPECT_EQ(wr::string_table_report(202, {"Users"}), "Template Users is not defined");
    EXPECT_EQ(wr::string_table_report(197, {"t.cfg", 12, "Users"}),
              "t.cfg - Line #12: Template Users has already been defined");
    EXPECT_EQ(wr::string_table_report(8, {4096L}), "Out of memory: 4096 bytes could not be allocated");
    // A caller's text with conversions in it stays data.
    EXPECT_EQ(wr::string_table_report(202, {"%s%n%d"}), "Template %s%n%d is not defined");
    EXPECT_EQ(wr::string_table_report(202, {}), "Template %s is not defined");
    EXPECT_EQ(wr::string_table_report(9999, {"x"}), "String id 9999 does not exist");
}

}  // namespace
