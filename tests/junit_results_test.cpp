// The results file's text: escaping of anything a screen, a slave or a program may put into
// a message, the file a real XML parser reads, and the file name's placeholders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "support/xml_lint.h"
#include "tqmaster/core/junit_results.h"

namespace {

using tq::results::xml_text;

TEST(ResultsFileText, EscapesMarkupControlsAndBytesThatAreNoUtf8) {
    struct Case {
        std::string text;
        std::string data;       // as character data
        std::string attribute;  // as an attribute value
    };
    const std::vector<Case> cases = {
        {"plain text", "plain text", "plain text"},
        {"<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;",
         "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
        {"]]>", "]]&gt;", "]]&gt;"},
        {"two\nlines\tand\rreturn", "two\nlines\tand&#13;return", "two&#10;lines&#9;and&#13;return"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07", "nul\\x00bell\\x07"},
        {"\x1b[7mreverse\x7f", "\\x1B[7mreverse\\x7F", "\\x1B[7mreverse\\x7F"},
        // Screen bytes of a code page, not UTF-8: shown as their values.
        {"\xb3 \xc4\xc4 \xda", "\\xB3 \\xC4\\xC4 \\xDA", "\\xB3 \\xC4\\xC4 \\xDA"},
        // Well-formed UTF-8 passes unchanged: a line-drawing character, an accented letter.
        {"\xe2\x94\x80 caf\xc3\xa9 \xf0\x9f\x98\x80", "\xe2\x94\x80 caf\xc3\xa9 \xf0\x9f\x98\x80",
         "\xe2\x94\x80 caf\xc3\xa9 \xf0\x9f\x98\x80"},
        // Overlong forms, surrogates, U+FFFE, U+FFFF and cut sequences are no characters.
        {"\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"\xef\xbf\xbe\xef\xbf\xbf", "\\xEF\\xBF\\xBE\\xEF\\xBF\\xBF", "\\xEF\\xBF\\xBE\\xEF\\xBF\\xBF"},
        {"\xe2\x94", "\\xE2\\x94", "\\xE2\\x94"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
        // The edges of each length: the last overlong form and the first character, the last
        // character before the surrogates, the last surrogate and the first character after
        // them, the largest character.
        {"\xc1\xbf", "\\xC1\\xBF", "\\xC1\\xBF"},
        {"\xc2\x80", "\xc2\x80", "\xc2\x80"},
        {"\xe0\x9f\xbf", "\\xE0\\x9F\\xBF", "\\xE0\\x9F\\xBF"},
        {"\xe0\xa0\x80", "\xe0\xa0\x80", "\xe0\xa0\x80"},
        {"\xed\x9f\xbf", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"\xed\xbf\xbf", "\\xED\\xBF\\xBF", "\\xED\\xBF\\xBF"},
        {"\xee\x80\x80", "\xee\x80\x80", "\xee\x80\x80"},
        {"\xf0\x8f\xbf\xbf", "\\xF0\\x8F\\xBF\\xBF", "\\xF0\\x8F\\xBF\\xBF"},
        {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"\xf5\x80\x80\x80", "\\xF5\\x80\\x80\\x80", "\\xF5\\x80\\x80\\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(xml_text(c.text), c.data);
        EXPECT_EQ(xml_text(c.text, true), c.attribute);
    }
}

TEST(ResultsFileText, FileNamePlaceholders) {
    struct Case {
        std::string pattern, name;
    };
    const std::vector<Case> cases = {
        {"results.xml", "results.xml"},
        {"out/%p.xml", "out/first_test.xml"},
        {"%p-%p.xml", "first_test-first_test.xml"},
        {"100%%-%p.xml", "100%-first_test.xml"},
        {"odd%x%", "odd%x%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tq::results::results_file_name(c.pattern, "first_test"), c.name) << c.pattern;
}

// Every byte value in every place a text goes: the file stays well formed and the parser
// finds one failure per error line.
TEST(ResultsFileText, AnyTextGivesAFileAnXmlParserReads) {
    std::string every_byte;
    for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
    struct Case {
        bool passed;
        std::vector<tq::ErrorLine> lines;
        std::string failures;
    };
    const std::vector<Case> cases = {
        {true, {}, "0"},
        {false, {}, "1"},  // failed without an error line: the end line is the failure
        {false, {{38, every_byte}, {0, "<free & text>"}, {460, "\x1b]0;title\x07"}}, "3"},
    };
    tqtest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failures);
        tq::results::RunSummary run;
        run.program = "prog<&>\xff";
        run.passed = c.passed;
        run.seconds = 2.0004;
        run.timestamp = "2026-12-14T06:00:00";
        run.hostname = "host";
        run.end_line_text = "Program finished UNSUCCESSFULLY on " + every_byte;
        tq::ResultsState state;
        state.error_lines = c.lines;
        state.log_text = every_byte;
        state.error_text = every_byte;
        const std::string file = dir / "results.xml";
        tqtest::write_file(file, tq::results::results_xml(run, state));
        auto lint = tqtest::run_xmllint({"--noout", file});
        EXPECT_EQ(lint.exit_status, 0) << lint.err;
        EXPECT_EQ(tqtest::xml_xpath(file, "count(//failure)"), c.failures);
        EXPECT_EQ(tqtest::xml_xpath(file, "string(/testsuite/@time)"), "2.000");
    }
}

// Overlong forms and surrogates (alone and as a pair, as some encoders write characters
// above U+FFFF) among the characters at the edges of each length: the parser reads the
// file, and the characters come back as they were given.
TEST(ResultsFileText, OverlongAndSurrogateSequencesGiveAFileAnXmlParserReads) {
    struct Piece {
        std::string bytes, parsed;
    };
    const std::vector<Piece> pieces = {
        {"\xc0\x80", "\\xC0\\x80"},
        {"\xc1\xbf", "\\xC1\\xBF"},
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
        {"\xe0\x9f\xbf", "\\xE0\\x9F\\xBF"},
        {"\xf0\x80\x80\xaf", "\\xF0\\x80\\x80\\xAF"},
        {"\xf0\x8f\xbf\xbf", "\\xF0\\x8F\\xBF\\xBF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xed\xbf\xbf", "\\xED\\xBF\\xBF"},
        {"\xed\xa0\xbd\xed\xb8\x80", "\\xED\\xA0\\xBD\\xED\\xB8\\x80"},
        {"\xc2\x80", "\xc2\x80"},
        {"\xe0\xa0\x80", "\xe0\xa0\x80"},
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"\xee\x80\x80", "\xee\x80\x80"},
        {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    std::string given = "[", parsed = "[";
    for (const Piece &p : pieces) {
        given += p.bytes + "|";
        parsed += p.parsed + "|";
    }
    given += "]";
    parsed += "]";
    tq::results::RunSummary run;
    run.program = "prog" + given;
    run.passed = false;
    run.timestamp = "2026-12-14T06:00:00";
    run.hostname = "host";
    tq::ResultsState state;
    state.error_lines = {{38, given}};
    state.log_text = given;
    state.error_text = given;
    tqtest::TempDir dir;
    const std::string file = dir / "results.xml";
    tqtest::write_file(file, tq::results::results_xml(run, state));
    auto lint = tqtest::run_xmllint({"--noout", file});
    EXPECT_EQ(lint.exit_status, 0) << lint.err;
    for (const char *path : {"string(/testsuite/system-out)", "string(/testsuite/system-err)",
                             "string(//failure)", "string(//failure/@message)"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(tqtest::xml_xpath(file, path), parsed);
    }
    EXPECT_EQ(tqtest::xml_xpath(file, "string(/testsuite/@name)"), "prog" + parsed);
}

}  // namespace
