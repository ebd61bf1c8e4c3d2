// DrawText's line breaking and prefixes.
#include "platform/win/common/text_layout.h"

#include <cctype>

#include <windows.h>

namespace w32 {

namespace {

// Tab stops fall every this many characters of the cleaned text, so characters already resolved
// from prefixes count toward the column.
constexpr int kTabColumns = 8;

// One source line without line ends: prefixes resolved and tabs expanded.
TextLine clean_line(std::string_view line, uint32_t format) {
    TextLine out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The '&' is dropped and the next character is kept. "&&" yields one '&' and no underline,
        // and a later marked character replaces an earlier one. For example, "&File" gives text
        // "File" with underline 0.
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 >= line.size()) break;  // a lone '&' at the end shows nothing
            ++i;
            if (line[i] != '&') out.underline = static_cast<int>(out.text.size());
            out.text += line[i];
            continue;
        }
        // A tab always adds at least one space and pads to the next multiple of 8. For example,
        // "ab\t" adds 6 spaces, while a tab at column 8 adds 8.
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            do out.text += ' ';
            while (out.text.size() % kTabColumns != 0);
            continue;
        }
        out.text += c;
    }
    return out;
}

void measure(const BitmapFont& font, TextLine& line) { line.width = font.text_width(line.text); }

// Splits one line at blanks so that each piece fits `width` where it can.
void wrap(const BitmapFont& font, TextLine line, int width, std::vector<TextLine>& out) {
    // Each pass measures what is left and stops once it fits or is empty.
    for (;;) {
        measure(font, line);
        if (line.width <= width || line.text.empty()) break;
        // fit counts the leading characters whose advances fit the width. For example, width 30
        // with advances of 7 gives 4 characters using 28 pixels.
        size_t fit = 0;  // characters that fit
        int used = 0;
        while (fit < line.text.size() && used + font.glyph(static_cast<unsigned char>(line.text[fit])).advance <= width)
            used += font.glyph(static_cast<unsigned char>(line.text[fit++])).advance;
        // The break falls at the last blank at or before the first character that does not fit. A
        // blank at 0 would leave an empty head, so it counts as no blank.
        size_t cut = line.text.rfind(' ', fit);
        if (cut == std::string::npos || cut == 0) {
            // No blank to break at: the whole first word goes on its own line.
            cut = line.text.find(' ', fit);
            // A single word wider than the width with no blank after it stays whole and overflows.
            if (cut == std::string::npos) break;
        }
        // An underline before the cut stays with the head. One on a dropped blank is lost, and one
        // in the rest is shifted down by `next`.
        TextLine head{line.text.substr(0, cut), line.underline < static_cast<int>(cut) ? line.underline : -1, 0};
        measure(font, head);
        out.push_back(std::move(head));
        // Blanks at the break are dropped; if only blanks remain, they are discarded with no
        // further line.
        size_t next = line.text.find_first_not_of(' ', cut);
        if (next == std::string::npos) return;
        TextLine rest{line.text.substr(next), line.underline >= static_cast<int>(next) ? line.underline - static_cast<int>(next) : -1, 0};
        line = std::move(rest);
    }
    out.push_back(std::move(line));
}

}  // namespace

std::vector<TextLine> layout_text(const BitmapFont& font, std::string_view text, int width, uint32_t format) {
    std::vector<TextLine> lines;
    // For a single line, line ends are removed, not turned into blanks, and nothing wraps. For
    // example, "a\r\nb" gives "ab".
    if (format & DT_SINGLELINE) {
        std::string joined;
        for (char c : text)
            if (c != '\r' && c != '\n') joined += c;
        TextLine line = clean_line(joined, format);
        measure(font, line);
        lines.push_back(std::move(line));
        return lines;
    }
    size_t start = 0;
    // Each '\n' ends a line, and a '\r' right before it is stripped. A trailing '\n' yields a
    // final empty line, while a lone '\r' elsewhere stays in the text.
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        TextLine line = clean_line(raw, format);
        if (format & DT_WORDBREAK)
            wrap(font, std::move(line), width, lines);
        else {
            measure(font, line);
            lines.push_back(std::move(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The first marked character wins, "&&" pairs are skipped as a unit, and a trailing lone '&' gives
// 0. For example, "Save &&&As" gives 'a'.
int mnemonic_of(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return std::tolower(static_cast<unsigned char>(text[i + 1]));
        ++i;
    }
    return 0;
}

}  // namespace w32
