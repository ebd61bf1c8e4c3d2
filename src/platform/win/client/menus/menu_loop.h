// The modal menu loop: the keyboard (and simple mouse) walk through a window's menu bar
// and system menu, or through a pop-up of TrackPopupMenu. It runs in the owner's thread,
// keeps serving that thread's messages, tells the owner what is highlighted (WM_MENUSELECT)
// and ends with the chosen command.
#pragma once

#include <windows.h>

namespace w32::client {

// SC_KEYMENU: `key` 0 is Alt alone (the bar's first entry highlighted), ' ' opens the
// system menu, another character opens the bar entry with that mnemonic.
void run_keyboard_menu(HWND owner, int key);

// A press on the menu bar or the system box at the screen point `at`.
void run_mouse_menu(HWND owner, POINT at);

// TrackPopupMenu's loop; the chosen command, or 0 when none was chosen.
UINT run_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner);

}  // namespace w32::client
