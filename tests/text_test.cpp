// Double-byte text helpers, character constants and message formatting.
#include <gtest/gtest.h>

#include <cstring>

#include "tqmaster.h"
#include "tqmaster/core/message_format.h"
#include "text/char_constants.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace text = tq::text;
namespace cat = tq::catalogue;

namespace {

// Sets lead bytes for slave 2 with "PC98" before each test and clears them afterwards, so
// double-byte state does not leak into other tests.
class DoubleByteTest : public ::testing::Test {
protected:
    void SetUp() override { text::set_lead_bytes_for_slave(2, "PC98"); }
    void TearDown() override { text::clear_lead_bytes(); }
};

TEST_F(DoubleByteTest, ShiftJisCharactersAreTwoBytes) {
    // The bytes 0x82 0xA0 form one two-byte character, followed by 'A'. So s+2 is both the next
    // and the last character, and stepping back from s+3 lands on s+2.
    const char s[] = "\x82\xA0\x41";
    EXPECT_EQ(tqIsDoubleByteLanguage(), 1);
    EXPECT_EQ(tqCharSize(s), 2);
    EXPECT_EQ(tqNextChar(s), s + 2);
    EXPECT_EQ(tqLastChar(s), s + 2);
    EXPECT_EQ(tqPrevChar(s, s + 2), s);
    EXPECT_EQ(tqPrevChar(s, s + 3), s + 2);
    EXPECT_EQ(tqPrevCharSize(s, s + 2), 2);
    // Stepping back from the start returns the start itself. A start that lies past the position,
    // or a null start, gives null.
    EXPECT_EQ(tqPrevChar(s, s), s);
    EXPECT_EQ(tqPrevChar(s + 1, s), nullptr);
    EXPECT_EQ(tqPrevChar(nullptr, s), nullptr);
    // The two bytes are packed with the first in the low byte: 0x82 | 0xA0 << 8 = 0xA082.
    EXPECT_EQ(tqCharUpr(s), 0xA082);
}

TEST_F(DoubleByteTest, PreviousCharacterAfterLeadValuedTrailBytes) {
    // 0x82 0x82 is one character whose second byte also lies in the lead range.
    const char s[] = "a\x82\x82\x82\xA0z";
    // Stepping back has to pair bytes from the left. The 0x82 0x82 at s+1 form one character,
    // which leaves 0x82 0xA0 at s+3 as the character before 'z'.
    EXPECT_EQ(tqPrevChar(s, s + 5), s + 3);
    EXPECT_EQ(tqPrevChar(s, s + 3), s + 1);
    EXPECT_EQ(tqPrevChar(s, s + 1), s);
}

TEST_F(DoubleByteTest, LeadByteBeforeTheTerminatorIsOneByte) {
    // A lead byte just before the terminator cannot start a pair, so it counts alone and the
    // search does not read past it.
    const char s[] = "ab\x82";
    EXPECT_EQ(tqCharSize(s + 2), 1);
    EXPECT_EQ(tqNextChar(s + 2), s + 3);
    EXPECT_EQ(tqLastChar(s), s + 2);
    EXPECT_EQ(text::find_string(s, "x"), nullptr);
}

TEST_F(DoubleByteTest, ComparisonUsesTheSecondArgumentsSize) {
    // As many bytes are compared as the second argument's first character holds: two for 0x82 0xA0
    // and one for 'a'. Extra bytes in the first argument are ignored.
    EXPECT_NE(tqcharcmp("\x82" "A", "\x82\xA0"), 0);
    EXPECT_EQ(tqcharcmp("\x82\xA0" "z", "\x82\xA0"), 0);
    EXPECT_EQ(tqcharcmp("ab", "a"), 0);
    char buffer[4] = "xyz";
    // Copies one character, returns its byte count and terminates the buffer after it.
    EXPECT_EQ(tqAssignChar(buffer, "\x82\xA0q"), 2);
    EXPECT_EQ(std::strcmp(buffer, "\x82\xA0"), 0);
}

TEST_F(DoubleByteTest, SearchNeverMatchesInsideACharacter) {
    // The second byte of 0x82 0x41 is "A", but it is no character of its own.
    EXPECT_EQ(text::find_string("\x82" "AB", "AB"), nullptr);
    const char *t = "x\x82\xA0" "ab";
    // Case-insensitive search also steps over whole characters. 0xA0 is skipped as part of its
    // pair, and "ab" at t+3 matches "AB".
    EXPECT_EQ(text::find_string_ignore_case(t, "AB"), t + 3);
}

TEST(SingleByteText, Helpers) {
    text::clear_lead_bytes();
    EXPECT_EQ(tqIsDoubleByteLanguage(), 0);
    // With no lead bytes set, 0x82 is an ordinary one-byte character.
    EXPECT_EQ(tqCharSize("\x82\xA0"), 1);
    const char *t = "aaab";
    // After the try at t fails at its third byte, the search goes on from t+1 and matches there.
    EXPECT_EQ(text::find_string(t, "aab"), t + 1);
    EXPECT_EQ(text::find_string(nullptr, "a"), nullptr);
    EXPECT_EQ(text::compare_ignore_case("Hello", "hELLO"), 0);
    // A keyword matches as a case-insensitive prefix. Longer input matches, but shorter input or
    // an empty keyword does not.
    EXPECT_TRUE(text::starts_with_keyword("/config=x", "/CONFIG"));
    EXPECT_FALSE(text::starts_with_keyword("/CONF", "/CONFIG"));
    EXPECT_FALSE(text::starts_with_keyword("anything", ""));
    char s[] = "text  \t ";
    // Only trailing spaces are removed; the tab stays, so "text  \t " becomes "text  \t".
    EXPECT_STREQ(StripSpaces(s), "text  \t");
    char buffer[4];
    // A size of 4 keeps three characters plus the terminator, giving "abc".
    text::copy_bounded(buffer, "abcdef", sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
}

TEST(CharConstants, CatalogueReplacesThemIncludingTwoByteColon) {
    text::reset_char_constants();
    // The loader is asked for each constant by catalogue number. An empty text keeps the built-in
    // constant.
    text::load_char_constants([](int n) -> const char * {
        switch (n) {
            case 122: return "\x81\x46";  // a full-width colon
            case 186: return " ,";
            case 113: return "$$$$$$$$$$$$$$$";  // longer than the marker holds
            default: return "";
        }
    });
    const auto &c = text::text_state().chars;
    EXPECT_STREQ(c.colon.data(), "\x81\x46");
    EXPECT_STREQ(c.separators.data(), " ,");
    // The 15-character text is cut to 10 characters.
    EXPECT_EQ(std::strlen(c.prompt_marker.data()), 10u);
    EXPECT_STREQ(c.double_quote.data(), "\"");  // empty text keeps the built-in value
    // Resetting again gives later tests the built-in constants.
    text::reset_char_constants();
}

TEST(MessageFormat, TextsAreCheckedAgainstTheirArguments) {
    // A signature has one letter per argument: s for text, d and l for integers, and '-' for a
    // text that is never read as a format.
    struct Case {
        const char *text;
        const char *signature;
        bool fits;
    } cases[] = {
        {"%s - Line #%d: Template %s", "sds", true},
        {"plain text", "", true},
        {"100%% done", "", true},
        {"%ld bytes", "l", true},
        {"%d bytes", "l", true},   // integers convert freely
        {"%-10.3s|%05x|%c", "sdd", true},
        {"fewer %s", "ss", true},
        {"%s %s", "s", false},      // more conversions than arguments
        {"%d", "s", false},
        {"%s", "d", false},
        {"%n", "d", false},
        {"%*d", "dd", false},
        {"%1$s", "s", false},
        {"%f", "d", false},
        {"trailing %", "", false},
        {"%s %d anything", "-", true},  // data texts are never formats
        {"%4096s", "s", true},
        {"%4097s", "s", false},         // a field that would cost megabytes per message
        {"%.99999999999s", "s", false},
        {"%0000000000000000002112465893s", "s", false},
    };
    // The streamed text and signature identify which case failed.
    for (const auto &c : cases)
        EXPECT_EQ(cat::text_fits_signature(c.text, c.signature), c.fits) << c.text << " / " << c.signature;
}

TEST(MessageFormat, FormatsOrFallsBackToTheNeutralForm) {
    EXPECT_EQ(cat::format_message(197, "%s - Line #%d: Template %s has already been defined",
                                  {"/t/a.cfg", 7, "Login"}),
              "/t/a.cfg - Line #7: Template Login has already been defined");
    EXPECT_EQ(cat::format_message(8, "%ld bytes", {123456789ul}), "123456789 bytes");
    // When the text does not fit its arguments, the result falls back to "message N: " followed by
    // the arguments joined with ", ".
    EXPECT_EQ(cat::format_message(6, "%s and %s", {"only"}), "message 6: only");
    // An empty text argument formats as nothing, which leaves the trailing space.
    EXPECT_EQ(cat::format_message(441, "%d %s", {2, ""}), "2 ");
    EXPECT_EQ(cat::format_message(228, "%d", {"text", "more"}), "message 228: text, more");
    std::string long_value(5000, 'v');
    // Long argument values are not cut: a 5000-byte value comes back whole inside the brackets.
    EXPECT_EQ(cat::format_message(6, "[%s]", {long_value.c_str()}), "[" + long_value + "]");
}

}  // namespace
