// The one wildcard matcher of the text layer, and the directory's name patterns, which must
// follow the same rules: a test program hands one pattern to the directory (which slaves to
// lock) and to its own slave list (which of them to use).
#include <gtest/gtest.h>

#include <string>

#include "platform/directory/name_pattern.h"
#include "text/wildcard.h"

namespace {

using tq::text::WildcardResult;

struct Case {
    const char *text;
    const char *pattern;
    WildcardResult result;
    int line_width = 0;
    bool line_mode = false;
};

constexpr auto kMatch = WildcardResult::kMatch;
constexpr auto kNoMatch = WildcardResult::kNoMatch;
constexpr auto kForbidden = WildcardResult::kForbidden;

const Case kCases[] = {
    // Plain characters: the whole text, letters ignoring case.
    {"ALPHA", "alpha", kMatch},
    {"ALPHA", "ALPH", kNoMatch},
    {"ALPH", "ALPHA", kNoMatch},
    {"", "", kMatch},
    {"A", "", kNoMatch},
    // "?" is one character, "*" any run.
    {"ALPHA_TWO", "ALPHA_?WO", kMatch},
    {"ALPHA_WO", "ALPHA_?WO", kNoMatch},
    {"", "*", kMatch},
    {"ALPHA_ONE", "*_O*E", kMatch},
    {"ALPHA_ONE", "*_O*X", kNoMatch},
    {"ABC", "A*C*", kMatch},
    {"ABC", "**", kMatch},
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB", "*A*A*A*A*A*A*A*A*A*A*A*C", kNoMatch},
    // The escape character before "*", "?" or itself stands for that character alone.
    {"LAB*1", "LAB/*1", kMatch},
    {"LABX1", "LAB/*1", kNoMatch},
    {"LAB?1", "LAB/?1", kMatch},
    {"LABX1", "LAB/?1", kNoMatch},
    {"LAB/1", "LAB//1", kMatch},
    {"LAB//1", "LAB//1", kNoMatch},
    {"LAB/1", "LAB/1", kMatch},  // before anything else it is an ordinary character
    {"LAB/", "LAB/", kMatch},
    {"LAB*", "*/*", kMatch},
    {"LABX", "*/*", kNoMatch},
    // A tab is forbidden in a pattern.
    {"A\tB", "A\tB", kForbidden},
    {"AB", "*\t", kForbidden},
    // Line mode: "\n" wants blanks to the end of the line, then goes on at the next line.
    {"ab  cd", "ab\ncd", kMatch, 4, true},
    {"abx cd", "ab\ncd", kNoMatch, 4, true},
    {"ab  cd", "ab\ncd", kNoMatch, 4, false},
    {"ab  ", "ab\n", kMatch, 4, true},
    // A character in a row's last column leaves the column at the row's end, where "\n"
    // finds nothing left to be blank; a "*" that steps past that cell stands at the next
    // row's first column instead, so "\n" there wants the whole next row blank.
    {"abcd" "X   ", "*d\nX*", kMatch, 4, true},
    {"abcd" "X   ", "*\nX*", kNoMatch, 4, true},
    {"abcd" "    " "X   ", "*\nX*", kMatch, 4, true},
    {"abcd" "efgh" "ij  " "X   ", "*j\nX*", kMatch, 4, true},
    {"abcd" "efgh" "ij x" "X   ", "*j\nX*", kNoMatch, 4, true},
};

TEST(Wildcards, MatchTheWholeText) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(tq::text::match_wildcards(c.text, c.pattern, c.line_width, c.line_mode).result,
                  c.result);
    }
}

TEST(Wildcards, DirectoryNamePatternsFollowTheSameRules) {
    for (const Case &c : kCases) {
        if (c.line_mode) continue;
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(tq::directory::name_matches(c.pattern, c.text), c.result == kMatch);
    }
}

TEST(Wildcards, CountTheCharactersTakenOnEachSide) {
    auto found = tq::text::match_wildcards("a*bc", "a/*b?");
    EXPECT_EQ(found.result, kMatch);
    EXPECT_EQ(found.text_count, 4);
    EXPECT_EQ(found.pattern_count, 5);
    const char *pattern = "ab\tc";
    found = tq::text::match_wildcards("abc", pattern);
    EXPECT_EQ(found.result, kForbidden);
    EXPECT_EQ(found.forbidden, pattern + 2);
}

}  // namespace
