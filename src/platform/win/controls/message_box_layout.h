// What a message box of a given type shows and where: its buttons (ID and text), the default
// one, the answer that closing the box gives, and the positions of the text, icon and
// buttons in a client area sized to the wrapped text.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w32::controls {

struct BoxButton {
    int id;
    const char* text;
};

struct BoxContents {
    std::vector<BoxButton> buttons;
    std::size_t default_index = 0;
    // What Esc, the close command and WM_CLOSE give: IDCANCEL when there is a Cancel
    // button, the only button when there is one, else nothing (they do nothing).
    std::optional<int> close_result;
};

// Nothing for an unknown button set.
std::optional<BoxContents> box_contents(UINT type);

struct BoxLayout {
    SIZE client{};
    RECT icon{};
    RECT text{};
    std::vector<RECT> buttons;
};

// `wrapped_lines` of the text, `button_count` buttons in a row below it, and an icon on the
// left when `has_icon`.
BoxLayout lay_out_box(const std::vector<std::string>& wrapped_lines, std::size_t button_count,
                      bool has_icon);
// The text cut into lines at its line breaks and, for long lines, at blanks.
std::vector<std::string> wrap_text(std::string_view text, std::size_t max_columns);

}  // namespace w32::controls
