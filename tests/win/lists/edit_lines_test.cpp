// The multi-line edit's lines: hard breaks, and wrapping at a width (here every character
// is one pixel wide).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/edit_lines.h"

namespace {

using w32::controls::EditLines;

std::vector<std::string> lines(const std::string& text, int width) {
    EditLines all(text, width, [](std::string_view run) { return static_cast<int>(run.size()); });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < all.count(); ++i) out.push_back(text.substr(all.start(i), all.length(i)));
    return out;
}

TEST(EditLines, BreaksAndWraps) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 0, {""}},
        {"ab\r\ncd\nef", 0, {"ab", "cd", "ef"}},
        {"ab\r\n", 0, {"ab", ""}},
        {"aaa bbb ccc", 0, {"aaa bbb ccc"}},
        {"aaa bbb ccc", 7, {"aaa bbb ", "ccc"}},  // a cut at a blank keeps the whole word
        {"aaa bbb ccc", 6, {"aaa ", "bbb ", "ccc"}},
        {"aaa   bbb", 4, {"aaa   ", "bbb"}},      // blanks stay at the end of the line they close
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // a word longer than the width is cut
        {"ab cd\r\nefgh ij", 5, {"ab cd", "efgh ", "ij"}},
        {"xyz", 1, {"x", "y", "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

TEST(EditLines, PositionsAndColumns) {
    std::string text = "First\r\nSecond line\r\n\r\nx";
    EditLines all(text);
    ASSERT_EQ(all.count(), 4u);
    EXPECT_EQ(all.start(1), 7u);
    EXPECT_EQ(all.line_of(0), 0u);
    EXPECT_EQ(all.line_of(5), 0u);  // the break belongs to the line it ends
    EXPECT_EQ(all.line_of(6), 0u);
    EXPECT_EQ(all.line_of(7), 1u);
    EXPECT_EQ(all.line_of(text.size()), 3u);
    EXPECT_EQ(all.at(1, 3), 10u);
    EXPECT_EQ(all.at(0, 99), 5u);   // clipped to the line's end
    EXPECT_EQ(all.at(2, 4), 20u);   // an empty line
    EXPECT_EQ(all.at(99, 0), 22u);  // past the last line: the last one
}

}  // namespace
