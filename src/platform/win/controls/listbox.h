// What the list box shares with the combo box that owns a "ComboLBox": the combo box is told
// when the user has chosen from its dropped list or dismissed it.
#pragma once

#include <windows.h>

namespace w32::controls {

// Called by a dropped "ComboLBox" on its combo box: `accept` when an item was clicked.
void combo_list_done(HWND combo, bool accept);
// Whether the combo list is the pop-up of a drop-down combo box (not a simple one's child).
bool is_dropped_list(HWND list);

}  // namespace w32::controls
