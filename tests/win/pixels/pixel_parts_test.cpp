// The pure parts of the desktop's pixels: clip arithmetic, copies between views, DrawText's
// layout, the bitmap fonts, PNG files and the composition of the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/win/common/bitmap_font.h"
#include "platform/win/common/clip_rects.h"
#include "platform/win/common/pixel_view.h"
#include "platform/win/common/png_file.h"
#include "platform/win/common/text_layout.h"
#include "platform/win/server/composer.h"
#include "support/temp_dir.h"

namespace {

using w32::Pixel;
using w32::Rect;

// Every pixel of the area counted once, to compare clip areas whatever their split.
std::set<std::pair<int, int>> pixels_of(const w32::ClipRects& area) {
    // Collects every pixel of the area into a set. A pixel already in the set fails the test, so
    // overlapping rectangles in a clip area are reported rather than merged without notice.
    std::set<std::pair<int, int>> out;
    for (const Rect& r : area)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) EXPECT_TRUE(out.insert({x, y}).second) << "overlap at " << x << "," << y;
    return out;
}

// The result is compared as a set of pixels, so any split of the remaining area passes. The holes
// cover these cases: one inside the area, one partly outside its top-left, one equal to the area
// (empty result), one wholly outside (area untouched), one over the right edge, and a full-width
// band that cuts the area in two.
TEST(ClipRects, SubtractLeavesEveryPixelOutsideTheHoleOnce) {
    const Rect area{0, 0, 6, 5};
    const Rect holes[] = {{2, 1, 4, 3}, {-5, -5, 3, 3}, {0, 0, 6, 5}, {10, 10, 20, 20}, {5, 0, 9, 5}, {0, 2, 6, 3}};
    for (const Rect& hole : holes) {
        auto got = pixels_of(w32::subtract({area}, hole));
        std::set<std::pair<int, int>> expected;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (!hole.contains(x, y)) expected.insert({x, y});
        EXPECT_EQ(got, expected) << hole.left << "," << hole.top << "," << hole.right << "," << hole.bottom;
    }
    // Worked count: the 6x5 area has 30 pixels. The first hole removes 2x2 = 4. The second covers
    // 3x2 = 6, but (2,2) was already gone, so 30 - 4 - 6 + 1 = 21 remain.
    auto twice = w32::subtract(w32::subtract({area}, {1, 1, 3, 3}), {2, 2, 5, 4});
    EXPECT_EQ(pixels_of(twice).size(), 30u - 4u - 6u + 1u);
    // Inside {0,0,2,2}, only (1,1) lies in the first hole, so (0,0), (1,0) and (0,1) remain, and
    // their bounding box is still the whole 2x2 square.
    EXPECT_EQ(w32::bounding_box(w32::intersect_all(twice, {0, 0, 2, 2})), (Rect{0, 0, 2, 2}));
    // {7,7,9,9} lies beyond the 6x5 area, so nothing of it is left.
    EXPECT_TRUE(w32::intersect_all(twice, {7, 7, 9, 9}).empty());
}

TEST(PixelView, CopiesClipToBothViewsAndSurviveOverlap) {
    std::vector<Pixel> memory(5 * 4);
    // Each pixel holds its own index, so after a copy each value shows which cell it came from.
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<Pixel>(i);
    w32::PixelView v{memory.data(), 5, 4, 5};
    // Down and right by one within the same pixels: as if through a copy.
    auto before = memory;
    // The copy must act as if from a snapshot: source and destination are the same memory, and a
    // row-by-row copy in the wrong direction would spread pixel 0 over everything. The shifted
    // last column and row fall outside the bounds and are dropped.
    w32::copy_pixels(v, 1, 1, v, {0, 0, 5, 4}, v.bounds());
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x) EXPECT_EQ(v.row(y)[x], before[static_cast<size_t>((y - 1) * 5 + x - 1)]);
    // From far outside either view nothing happens.
    auto kept = memory;
    // Offsets of a million must be clipped away without writing anything and without overflowing
    // the coordinate arithmetic.
    w32::copy_pixels(v, -1000000, 3, v, {0, 0, 5, 4}, v.bounds());
    w32::copy_pixels(v, 0, 0, v, {1000000, 1000000, 1000005, 1000004}, v.bounds());
    EXPECT_EQ(memory, kept);
    // The fill rectangle reaches past every edge but its bottom is 1, so only row 0 changes.
    // kept[5] is pixel (0,1), which must keep its old value.
    v.fill({-3, -3, 100, 1}, 7);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(v.row(0)[x], 7u);
    EXPECT_EQ(v.row(1)[0], kept[5]);
}

// The font set is loaded once, in a function-local static, and shared by every test. On a load
// error the failure is recorded, and std::get then throws bad_variant_access, which ends the
// calling test.
const w32::FontSet& fonts() {
    static auto loaded = w32::load_font_set(w32::kDefaultFontDirectory);
    if (auto* error = std::get_if<std::string>(&loaded)) ADD_FAILURE() << *error;
    return std::get<w32::FontSet>(loaded);
}

TEST(BitmapFont, TheThreeFacesHaveTheirDocumentedMetrics) {
    struct Case {
        w32::FontFace face;
        int ascent, descent;
        bool fixed, bold;
    } cases[] = {
        {w32::FontFace::Dialog, 11, 3, false, false},
        {w32::FontFace::System, 11, 3, false, true},
        {w32::FontFace::Fixed, 10, 3, true, false},
    };
    // Each face's ascent, descent, pitch and weight are checked against the table. The file name
    // in each message tells which face failed.
    for (const Case& c : cases) {
        const auto& f = fonts().face(c.face);
        EXPECT_EQ(f.ascent(), c.ascent) << w32::font_file_name(c.face);
        EXPECT_EQ(f.descent(), c.descent) << w32::font_file_name(c.face);
        EXPECT_EQ(f.fixed_pitch(), c.fixed) << w32::font_file_name(c.face);
        EXPECT_EQ(f.bold(), c.bold) << w32::font_file_name(c.face);
        EXPECT_GT(f.average_width(), 0);
    }
    // Fixed pitch: every glyph as wide as the next.
    const auto& fixed = fonts().face(w32::FontFace::Fixed);
    // The same count of narrow and wide glyphs gives equal widths only in the fixed face. In the
    // proportional Dialog face "iiii" must be narrower.
    EXPECT_EQ(fixed.text_width("iiii"), fixed.text_width("WWWW"));
    EXPECT_LT(fonts().face(w32::FontFace::Dialog).text_width("iiii"), fonts().face(w32::FontFace::Dialog).text_width("WWWW"));
    // Codes without a glyph draw the default glyph, not nothing.
    for (unsigned char c : {0x80, 0x85, 0x9F}) EXPECT_GT(fixed.glyph(c).advance, 0) << int(c);
}

// A checksum of a rendered text, so a change in any pixel of the renderer shows.
uint32_t rendered_checksum(const w32::BitmapFont& font, const std::string& text) {
    // A one-pixel margin on every side, with the text drawn at (1,1) in colour 1, so any pixel
    // outside the glyphs stays 0.
    int width = font.text_width(text) + 2, height = font.height() + 2;
    std::vector<Pixel> pixels(static_cast<size_t>(width * height), 0);
    w32::PixelView v{pixels.data(), width, height, width};
    font.draw(v, v.bounds(), 1, 1, text, 1);
    // An FNV-1a-style fold over whole 32-bit pixels. The size is mixed in at the end so that two
    // images of different size with the same pixel stream still differ.
    uint32_t sum = 2166136261u;
    for (Pixel p : pixels) sum = (sum ^ p) * 16777619u;
    return sum ^ static_cast<uint32_t>(width * 131 + height);
}

TEST(BitmapFont, RenderingIsTheSameEveryTime) {
    for (int f = 0; f < w32::kFontFaceCount; ++f) {
        const auto& font = fonts().face(static_cast<w32::FontFace>(f));
        // The third text holds only bytes from the upper half of the 8-bit range, to exercise
        // glyphs outside ASCII.
        for (const char* text : {"Order Entry", "The quick brown fox 0123456789", "\xe9\xe8\xfc\xdf"}) {
            uint32_t first = rendered_checksum(font, text);
            EXPECT_EQ(first, rendered_checksum(font, text)) << text;
            // Reloading the file renders the very same pixels.
            auto again = w32::BitmapFont::load(std::string(w32::kDefaultFontDirectory) + "/" +
                                               w32::font_file_name(static_cast<w32::FontFace>(f)));
            ASSERT_TRUE(std::holds_alternative<w32::BitmapFont>(again));
            EXPECT_EQ(first, rendered_checksum(std::get<w32::BitmapFont>(again), text)) << text;
        }
    }
}

TEST(BitmapFont, DrawingStaysInsideTheClip) {
    const auto& font = fonts().face(w32::FontFace::System);
    std::vector<Pixel> pixels(40 * 20, 0);
    w32::PixelView v{pixels.data(), 40, 20, 40};
    // Drawing starts 3 pixels left of the clip and the text is far wider than the clip's 10
    // pixels. Every pixel outside {5,5,15,10} must stay 0.
    font.draw(v, {5, 5, 15, 10}, -3, 0, "WWWWWWWW", 9);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (!Rect{5, 5, 15, 10}.contains(x, y)) EXPECT_EQ(v.row(y)[x], 0u) << x << "," << y;
    // There is no assertion on these two calls: with far-off origins they only have to return
    // without writing out of bounds.
    font.draw(v, v.bounds(), -100000, -100000, "far away", 9);
    font.draw(v, v.bounds(), 1000000, 1000000, "far away", 9);
}

TEST(BitmapFont, AMissingFontIsNamed) {
    // In an empty directory the load fails, and the error text must name a file the set needs. A
    // file with that name but junk content must also fail to load, rather than give a broken font.
    tqtest::TempDir empty;
    auto loaded = w32::load_font_set(empty.path().string());
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_NE(std::get<std::string>(loaded).find("helvR12-ISO8859-1.pcf.gz"), std::string::npos);
    std::ofstream(empty / "helvR12-ISO8859-1.pcf.gz") << "not a font";
    auto broken = w32::BitmapFont::load((empty / "helvR12-ISO8859-1.pcf.gz").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(broken));
}

// '&' marks the next character to be underlined, and the underline is its index in the line's
// text, or -1 for none. '&&' gives a literal '&'. Worked: "Fish && &Chips" becomes "Fish & Chips",
// and 'C' sits at index 7. A trailing lone '&' is dropped. With DT_NOPREFIX the text is kept as
// written.
TEST(TextLayout, PrefixesTabsLinesAndWrapping) {
    const auto& font = fonts().face(w32::FontFace::Dialog);
    struct Case {
        const char* text;
        UINT format;
        int width;
        std::vector<std::string> lines;
        std::vector<int> underlines;
    } cases[] = {
        {"&Name:", DT_SINGLELINE, 1000, {"Name:"}, {0}},
        {"Fish && &Chips", DT_SINGLELINE, 1000, {"Fish & Chips"}, {7}},
        {"&Name", DT_SINGLELINE | DT_NOPREFIX, 1000, {"&Name"}, {-1}},
        {"trailing&", DT_SINGLELINE, 1000, {"trailing"}, {-1}},
        {"one\r\ntwo\nthree", 0, 1000, {"one", "two", "three"}, {-1, -1, -1}},
        {"one\r\ntwo", DT_SINGLELINE, 1000, {"onetwo"}, {-1}},
        {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 1000, {"a       b"}, {-1}},
        {"alpha beta gamma", DT_WORDBREAK, font.text_width("alpha beta"), {"alpha beta", "gamma"}, {-1, -1}},
        {"alpha beta &gamma", DT_WORDBREAK, font.text_width("alpha"), {"alpha", "beta", "gamma"}, {-1, -1, 0}},
        {"unbreakable", DT_WORDBREAK, 3, {"unbreakable"}, {-1}},
        {"", 0, 100, {""}, {-1}},
    };
    for (const Case& c : cases) {
        auto lines = w32::layout_text(font, c.text, c.width, c.format);
        std::vector<std::string> texts;
        std::vector<int> underlines;
        for (auto& l : lines) {
            texts.push_back(l.text);
            underlines.push_back(l.underline);
            // Each line's width must be measured from its final text, with prefix markers removed
            // and nothing left over from the break.
            EXPECT_EQ(l.width, font.text_width(l.text));
        }
        EXPECT_EQ(texts, c.lines) << c.text;
        EXPECT_EQ(underlines, c.underlines) << c.text;
    }
}

TEST(PngFile, WhatIsWrittenReadsBackAndTwoWritesAreEqual) {
    tqtest::TempDir dir;
    // Pixels are 0xRRGGBB, and include the pure primaries, white, black and a mixed value.
    std::vector<Pixel> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    w32::PixelView v{pixels.data(), 3, 2, 3};
    std::string error;
    auto a = (dir / "a.png").string(), b = (dir / "b.png").string();
    ASSERT_TRUE(w32::write_png(a, v, error)) << error;
    ASSERT_TRUE(w32::write_png(b, v, error)) << error;
    w32::Image back;
    ASSERT_TRUE(w32::read_png(a, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, pixels);
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    // Two writes of the same view must give identical bytes, so the PNG output holds nothing that
    // varies between runs.
    EXPECT_EQ(bytes(a), bytes(b));
    // A view with a stride wider than its width writes only its own pixels.
    w32::PixelView part{pixels.data() + 1, 2, 2, 3};
    ASSERT_TRUE(w32::write_png(a, part, error));
    ASSERT_TRUE(w32::read_png(a, back, error));
    EXPECT_EQ(back.pixels, (std::vector<Pixel>{0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}));
    // A write into a directory that does not exist must fail and leave a message in error.
    EXPECT_FALSE(w32::write_png((dir / "no" / "such" / "dir.png").string(), v, error));
    EXPECT_FALSE(error.empty());
    std::ofstream(dir / "junk.png") << "junk";
    EXPECT_FALSE(w32::read_png((dir / "junk.png").string(), back, error));
}

// Layers are composed in vector order, from bottom to top. Each layer has a screen rectangle, a
// surface view and an optional caret rectangle. The caret is drawn by XOR with white, and only
// over pixels where its own layer is visible.
TEST(Composer, WindowsStackBottomUpAndTheCaretShowsOnlyWhereItsWindowDoes) {
    std::vector<Pixel> screen_memory(10 * 6, 0xEEEEEE);
    w32::PixelView screen{screen_memory.data(), 10, 6, 10};
    std::vector<Pixel> lower(4 * 4, 0x111111), upper(4 * 4, 0x222222);
    w32::server::Layer bottom{{1, 1, 5, 5}, {lower.data(), 4, 4, 4}, Rect{1, 1, 5, 2}};
    w32::server::Layer top{{3, 0, 7, 4}, {upper.data(), 4, 4, 4}, std::nullopt};
    w32::server::Layer unpainted{{8, 4, 12, 8}, {}, std::nullopt};
    std::vector<w32::server::Layer> layers{bottom, top, unpainted};
    // The composed area is larger than the screen and must be clipped to it.
    w32::server::compose(screen, {-5, -5, 50, 50}, 0x008080, layers);
    auto at = [&](int x, int y) { return screen.row(y)[x]; };
    EXPECT_EQ(at(0, 0), 0x008080u);          // background
    EXPECT_EQ(at(1, 3), 0x111111u);          // lower window
    EXPECT_EQ(at(4, 3), 0x222222u);          // upper window over the lower
    EXPECT_EQ(at(1, 1), 0x111111u ^ 0xFFFFFFu);  // caret where the lower window shows
    // The caret row {1,1,5,2} covers x 1 to 4, but the upper layer covers x 3 to 6 for y 0 to 3,
    // so at (3,1) the upper window wins.
    EXPECT_EQ(at(3, 1), 0x222222u);          // caret hidden under the upper window
    // The lower layer covers y up to 4 inclusive, while the upper layer's bottom edge of 4 is
    // exclusive, so (4,4) shows the lower window.
    EXPECT_EQ(at(4, 4), 0x111111u);
    EXPECT_EQ(at(9, 5), 0x008080u);          // a window with no surface yet shows the background
    // Composing part of the screen leaves the rest as it was.
    std::vector<Pixel> again(screen_memory.size(), 0x555555);
    w32::PixelView part{again.data(), 10, 6, 10};
    // Only {0,0,2,2} is composed, and it still includes the caret at (1,1). (3,3) lies outside it
    // and keeps its 0x555555.
    w32::server::compose(part, {0, 0, 2, 2}, 0x008080, layers);
    EXPECT_EQ(part.row(1)[1], 0x111111u ^ 0xFFFFFFu);
    EXPECT_EQ(part.row(3)[3], 0x555555u);
}

}  // namespace
