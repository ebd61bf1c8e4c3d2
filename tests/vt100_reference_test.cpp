// The VT100 emulator against a reference terminal library on recorded output of real
// full-screen programs (a shell, tput's line drawing, less and vi at 80 x 25, TERM=vt100):
// after every line feed and at the end, every cell must hold the same character in both.
//
// Line-drawing characters: the image keeps codes 0x00-0x1E and 0x7F, the reference keeps
// Unicode glyphs; each of our codes is mapped to the glyph the reference shows for the same
// character in the line-drawing set, learnt from the reference itself. Blank cells the
// reference has never written read as 0 there and as a blank here. With a wrap pending the
// reference's cursor stays in the last column while ours stands one past it. Bytes with the
// top bit set differ (the reference reads them as Latin-1 and C1 controls): the recordings
// are plain ASCII but for one probe byte that vi overwrites before its next line feed.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "ttyagent/vt100/screen_block.h"
#include "vt100_screen.h"

namespace vt = tq::ttyagent;
using vt::testing::TestScreen;

namespace {

class Reference {
  public:
    Reference() : vterm_(vterm_new(vt::kRows, vt::kColumns)) {
        vterm_set_utf8(vterm_, 0);  // the agent's emulator sees bytes, not UTF-8
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_reset(screen_, 1);
    }
    ~Reference() { vterm_free(vterm_); }
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    void feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    std::uint32_t cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell.chars[0] == 0 ? ' ' : cell.chars[0];
    }

    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }

  private:
    VTerm *vterm_;
    VTermScreen *screen_;
};

// What the reference shows for each image code: line-drawing codes become the reference's
// glyph for the same character in the line-drawing set, every other byte stands for itself.
std::array<std::uint32_t, 256> glyphs_of_the_reference() {
    std::array<std::uint32_t, 256> glyphs{};
    for (int code = 0; code < 256; ++code) glyphs[code] = static_cast<std::uint32_t>(code);
    for (int character = 0x5F; character <= 0x7E; ++character) {
        Reference reference;
        reference.feed(std::string("\033(0") + static_cast<char>(character));
        int code = character == 0x5F ? 0x7F : character - 0x5F;
        glyphs[code] = reference.cell(0, 0);
    }
    return glyphs;
}

std::string read_fixture(const std::string &name) {
    std::ifstream in(std::string(TQ_TEST_SOURCE_DIR) + "/tests/data/vt100/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string show(std::uint32_t glyph) {
    std::ostringstream out;
    if (glyph >= 0x20 && glyph < 0x7F)
        out << '\'' << static_cast<char>(glyph) << '\'';
    else
        out << "U+" << std::hex << glyph;
    return out.str();
}

std::string row_text(const TestScreen &screen, int row) {
    std::string text = screen.row(row);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '#';
    return text;
}

// Compares every cell; reports the first few differences with the byte offset reached.
::testing::AssertionResult same_screen(const TestScreen &ours, const Reference &reference,
                                       const std::array<std::uint32_t, 256> &glyphs,
                                       std::size_t offset) {
    std::ostringstream failures;
    int count = 0;
    for (int r = 0; r < vt::kRows; ++r) {
        for (int c = 0; c < vt::kColumns; ++c) {
            std::uint32_t mine = glyphs[ours.block.characters[vt::cell_index(r, c)]];
            std::uint32_t theirs = reference.cell(r, c);
            if (mine != theirs && ++count <= 4)
                failures << "\n  cell (" << r << ", " << c << "): ours " << show(mine)
                         << ", reference " << show(theirs) << "\n  our row: [" << row_text(ours, r)
                         << "]";
        }
    }
    // The reference keeps a pending wrap in the last column; ours stands one past it.
    VTermPos cursor = reference.cursor();
    int our_column = std::min(ours.block.cursor_column, vt::kLastColumn);
    if (cursor.row != ours.block.cursor_row || cursor.col != our_column) {
        ++count;
        failures << "\n  cursor: ours (" << ours.block.cursor_row << ", "
                 << ours.block.cursor_column << "), reference (" << cursor.row << ", " << cursor.col
                 << ")";
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << count << " differences after byte " << offset << ":" << failures.str();
}

void compare_recording(const std::string &name) {
    std::string bytes = read_fixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    const auto glyphs = glyphs_of_the_reference();
    TestScreen ours;
    Reference reference;
    std::size_t done = 0;
    int checkpoints = 0;
    while (done < bytes.size()) {
        std::size_t end = bytes.find('\n', done);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string_view piece(bytes.data() + done, end - done);
        ours.feed(piece);
        reference.feed(piece);
        done = end;
        ++checkpoints;
        ASSERT_TRUE(same_screen(ours, reference, glyphs, done)) << name;
    }
    EXPECT_TRUE(ours.guards_intact());
    EXPECT_GT(checkpoints, 100);
}

TEST(Vt100Reference, LineDrawingGlyphsAreDistinct) {
    // The mapping is only a fair comparison when the reference draws every line-drawing
    // character differently from plain text.
    const auto glyphs = glyphs_of_the_reference();
    std::map<std::uint32_t, int> seen;
    for (int code = 0x01; code <= 0x1E; ++code) ++seen[glyphs[code]];
    for (const auto &[glyph, uses] : seen) {
        EXPECT_EQ(uses, 1) << show(glyph);
        EXPECT_GE(glyph, 0x80u) << show(glyph);
    }
}

TEST(Vt100Reference, FullScreenPrograms) {
    compare_recording("full_screen.bytes");
}

TEST(Vt100Reference, ColourListing) {
    compare_recording("ls_colour.bytes");
}

}  // namespace
