// Text on the desktop clipboard (CF_TEXT), for the edit control's cut, copy and paste.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace w32::controls {

// Empties the clipboard and leaves `text` on it, owned by `owner`; false when the clipboard
// could not be opened or the memory not allocated.
bool put_clipboard_text(HWND owner, std::string_view text);
// The clipboard's text, or nothing when it holds none.
std::optional<std::string> clipboard_text(HWND owner);

}  // namespace w32::controls
