// The dialog window class "#32770": the layout of its extra bytes. The DWLP_ slots are the
// public ones; the two after them are the class's own.
#pragma once

#include <windows.h>

namespace w32::controls {

inline constexpr int kDialogDefaultIdSlot = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
inline constexpr int kDialogFocusSlot = kDialogDefaultIdSlot + static_cast<int>(sizeof(LONG_PTR));
inline constexpr int kDialogExtraBytes = kDialogFocusSlot + static_cast<int>(sizeof(LONG_PTR));

}  // namespace w32::controls
