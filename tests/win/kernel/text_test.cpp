// Formatting (wsprintf with 32-bit "l" arguments and its 1024-byte cap) and the ANSI string
// functions on Latin-1 text.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Packs its variadic arguments into a va_list for wvsprintf and returns wvsprintf's count.
int format_list(char *out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int written = wvsprintf(out, format, args);
    va_end(args);
    return written;
}

// Each case's result must match the text and its length, which counts no terminator; "%hd" of
// 0x12345 keeps only the low 16 bits, 0x2345, which is 9029, and "%5.2s" takes "ab" from "abcdef"
// and pads it on the left to five.
TEST(Format, ConversionsReadWin32ArgumentWidths) {
    struct Case {
        const char *expected;
        std::function<int(char *)> format;
    };
    const LONG negative = -123456;
    const DWORD all_ones = 0xFFFFFFFFu;
    const Case cases[] = {
        {"-123456", [&](char *b) { return wsprintf(b, "%ld", negative); }},
        {"4294967295", [&](char *b) { return wsprintf(b, "%lu", all_ones); }},
        {"deadbeef DEADBEEF",
         [](char *b) { return wsprintf(b, "%lx %lX", DWORD(0xDEADBEEF), DWORD(0xDEADBEEF)); }},
        {"0000BEEF", [](char *b) { return wsprintf(b, "%08lX", DWORD(0xBEEF)); }},
        {"[-7][ 12]", [](char *b) { return wsprintf(b, "[%li][%3lu]", LONG(-7), DWORD(12)); }},
        {"9029", [](char *b) { return wsprintf(b, "%hd", 0x12345); }},
        {"ab   |   ab", [](char *b) { return wsprintf(b, "%-5s|%5.2s", "ab", "abcdef"); }},
        {"x%", [](char *b) { return wsprintf(b, "%c%%", 'x'); }},
        {"-9000000000", [](char *b) { return wsprintf(b, "%I64d", int64_t(-9000000000)); }},
        {"a=1 b=2 c=3",
         [](char *b) { return format_list(b, "a=%ld b=%d c=%lu", LONG(1), 2, DWORD(3)); }},
    };
    for (const auto &c : cases) {
        // 1024 bytes is enough for any one wsprintf result.
        char buffer[1024];
        const int written = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(written, int(std::strlen(c.expected))) << c.expected;
    }
}

// 2000 characters inside "<" and ">" become 1023 characters plus a terminator, so the closing ">"
// is cut off; the fill byte past index 1023 shows nothing was written beyond the cap.
TEST(Format, OutputIsCappedAt1024Bytes) {
    const std::string long_text(2000, 'q');
    std::vector<char> buffer(1100, '\x5A');
    EXPECT_EQ(wsprintf(buffer.data(), "<%s>", long_text.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer.data()), 1023u);
    EXPECT_EQ(buffer[0], '<');
    for (std::size_t i = 1024; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x5A') << i;
}

// "%n" must not store a count through its pointer argument, so the target keeps 17.
TEST(Format, NoWritesThroughArguments) {
    int target = 17;
    char buffer[64];
    wsprintf(buffer, "a%nb", &target);
    EXPECT_EQ(target, 17);
}

TEST(Strings, Latin1CaseConversion) {
    struct Case {
        const char *text;
        const char *upper;
        const char *lower;
    };
    const Case cases[] = {
        {"abc XYZ 09!", "ABC XYZ 09!", "abc xyz 09!"},
        // Accented letters change case; multiplication and division signs, sharp s and
        // y with diaeresis (whose capital is outside Latin-1) do not.
        {"\xE0\xE9\xEE\xF5\xFC\xC7", "\xC0\xC9\xCE\xD5\xDC\xC7", "\xE0\xE9\xEE\xF5\xFC\xE7"},
        {"\xD7\xF7\xDF\xFF", "\xD7\xF7\xDF\xFF", "\xD7\xF7\xDF\xFF"},
    };
    for (const auto &c : cases) {
        // Each function works on its own copy, so one conversion cannot hide a fault in another.
        std::string upper = c.text, ansi_upper = c.text, lower = c.text, ansi_lower = c.text;
        // CharUpper converts in place and returns the pointer it was given.
        EXPECT_EQ(CharUpper(upper.data()), upper.data());
        EXPECT_EQ(upper, c.upper);
        AnsiUpper(ansi_upper.data());
        EXPECT_EQ(ansi_upper, c.upper);
        CharLower(lower.data());
        EXPECT_EQ(lower, c.lower);
        AnsiLower(ansi_lower.data());
        EXPECT_EQ(ansi_lower, c.lower);
    }
    std::string part = "abcd";
    // Only the first two characters are converted, and the count converted comes back.
    EXPECT_EQ(CharUpperBuff(part.data(), 2), 2u);
    EXPECT_EQ(part, "ABcd");
}

// A pointer whose value is one character code is taken as that character, and the converted
// character comes back as the pointer value; digits come back unchanged.
TEST(Strings, SingleCharacterForm) {
    auto as_text = [](unsigned value) { return reinterpret_cast<LPSTR>(uintptr_t(value)); };
    EXPECT_EQ(CharUpper(as_text('q')), as_text('Q'));
    EXPECT_EQ(AnsiUpper(as_text(0xE9)), as_text(0xC9));
    EXPECT_EQ(CharLower(as_text('Q')), as_text('q'));
    EXPECT_EQ(AnsiLower(as_text(0xC9)), as_text(0xE9));
    EXPECT_EQ(CharUpper(as_text('1')), as_text('1'));
}

TEST(Strings, CopyCompareAndLength) {
    char buffer[16];
    // The count includes the terminator: 4 copies "abc", and 1 leaves only the terminator.
    EXPECT_STREQ(lstrcpyn(buffer, "abcdef", 4), "abc");
    EXPECT_STREQ(lstrcpyn(buffer, "abcdef", 1), "");
    EXPECT_STREQ(lstrcpyn(buffer, "ab", 10), "ab");
    EXPECT_STREQ(lstrcat(lstrcpy(buffer, "ab"), "cd"), "abcd");
    EXPECT_EQ(lstrlen(buffer), 4);
    // A null string has length 0.
    EXPECT_EQ(lstrlen(nullptr), 0);

    EXPECT_LT(lstrcmp("abc", "abd"), 0);
    EXPECT_GT(lstrcmp("abd", "abc"), 0);
    EXPECT_NE(lstrcmp("abc", "ABC"), 0);
    EXPECT_EQ(lstrcmpi("abc", "ABC"), 0);
    // Case-insensitive comparison also folds Latin-1 accented letters.
    EXPECT_EQ(lstrcmpi("\xC9"
                       "COLE",
                       "\xE9"
                       "cole"),
              0);
    // "ab" matches the start of "ABC" and, being shorter, sorts first.
    EXPECT_LT(lstrcmpi("ab", "ABC"), 0);
    // A null string compares equal to an empty one.
    EXPECT_EQ(lstrcmp(nullptr, ""), 0);
}

}  // namespace
