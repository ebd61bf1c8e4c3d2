// The button sets of the message-box types and the box's geometry. Until glyphs exist the
// text is measured in fixed cells.
#include "platform/win/controls/message_box_layout.h"

#include <algorithm>

namespace w32::controls {

namespace {

constexpr BoxButton kOk{IDOK, "OK"};
constexpr BoxButton kCancel{IDCANCEL, "Cancel"};
// The ampersand marks the mnemonic letter that the box's keyboard handling looks for.
constexpr BoxButton kYes{IDYES, "&Yes"};
constexpr BoxButton kNo{IDNO, "&No"};
constexpr BoxButton kAbort{IDABORT, "&Abort"};
constexpr BoxButton kRetry{IDRETRY, "&Retry"};
constexpr BoxButton kIgnore{IDIGNORE, "&Ignore"};

// The cell width and line height are fixed, so text size is estimated from character and line
// counts.
constexpr int kCellWidth = 7;
constexpr int kLineHeight = 14;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

}  // namespace

std::optional<BoxContents> box_contents(UINT type) {
    BoxContents c;
    switch (type & MB_TYPEMASK) {
    case MB_OK: c.buttons = {kOk}; break;
    case MB_OKCANCEL: c.buttons = {kOk, kCancel}; break;
    case MB_ABORTRETRYIGNORE: c.buttons = {kAbort, kRetry, kIgnore}; break;
    case MB_YESNOCANCEL: c.buttons = {kYes, kNo, kCancel}; break;
    case MB_YESNO: c.buttons = {kYes, kNo}; break;
    case MB_RETRYCANCEL: c.buttons = {kRetry, kCancel}; break;
    default: return std::nullopt;
    }
    // The default bits shifted down give a button index. MB_DEFBUTTON2 gives 1. An index past the
    // set falls back to the first button: MB_DEFBUTTON3 with MB_OKCANCEL gives 0.
    std::size_t wanted = (type & MB_DEFMASK) >> 8;
    c.default_index = wanted < c.buttons.size() ? wanted : 0;
    if (std::any_of(c.buttons.begin(), c.buttons.end(), [](auto& b) { return b.id == IDCANCEL; }))
        c.close_result = IDCANCEL;
    else if (c.buttons.size() == 1)
        c.close_result = c.buttons.front().id;
    return c;
}

std::vector<std::string> wrap_text(std::string_view text, std::size_t max_columns) {
    std::vector<std::string> lines;
    max_columns = std::max<std::size_t>(max_columns, 1);
    std::size_t pos = 0;
    // Using <= makes a trailing newline yield a final empty line, and empty text yield one empty
    // line. So "a\n" gives "a" and "".
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (line.size() > max_columns) {
            // The cut goes at the last blank at or before max_columns. With no blank, or one at 0,
            // it cuts hard. "hello world" at 8 columns gives "hello", then "world" once the blanks
            // are stripped.
            std::size_t cut = line.rfind(' ', max_columns);
            if (cut == std::string_view::npos || cut == 0) cut = max_columns;
            lines.emplace_back(line.substr(0, cut));
            line.remove_prefix(cut);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        }
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

BoxLayout lay_out_box(const std::vector<std::string>& lines, std::size_t button_count,
                      bool has_icon) {
    std::size_t columns = 0;
    for (auto& line : lines) columns = std::max(columns, line.size());
    int text_width = static_cast<int>(columns) * kCellWidth;
    // At least one line's height is kept even with no lines.
    int text_height = std::max<int>(1, static_cast<int>(lines.size())) * kLineHeight;
    int text_left = kMargin + (has_icon ? kIconSize + kMargin : 0);
    int top_height = std::max(text_height, has_icon ? kIconSize : 0);

    auto count = static_cast<int>(button_count);
    int row_width = count * kButtonWidth + std::max(count - 1, 0) * kButtonGap;
    // For three buttons the row is 3·75 + 2·6 = 237, so the box is at least 261 wide.
    int width = std::max(text_left + text_width + kMargin, row_width + 2 * kMargin);

    BoxLayout layout;
    if (has_icon) layout.icon = {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    // Text shorter than the icon is centred beside it. One line (14) beside the icon (32) gives
    // text_top = 12 + 9 = 21.
    int text_top = kMargin + (top_height - text_height) / 2;
    layout.text = {text_left, text_top, text_left + text_width, text_top + text_height};
    int row_top = kMargin + top_height + kMargin;
    // The row is centred. With 237 in 261, x starts at 12.
    int x = (width - row_width) / 2;
    for (int i = 0; i < count; ++i, x += kButtonWidth + kButtonGap)
        layout.buttons.push_back({x, row_top, x + kButtonWidth, row_top + kButtonHeight});
    // With an icon and three buttons, row_top is 56 and the client height is 56 + 23 + 12 = 91.
    layout.client = {width, row_top + kButtonHeight + kMargin};
    return layout;
}

}  // namespace w32::controls
