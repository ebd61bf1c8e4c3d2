// Making a dialog from its plan: the window and its controls placed in dialog
// units, WM_INITDIALOG, the default button and the first focus.
#pragma once

#include "platform/win/client/dialogs/dialog_template.h"

namespace w32::client {

// Dialog base units of the dialog font: average character width and height.
SIZE dialog_base_units();
RECT dialog_units_to_pixels(const RECT& units);

// The dialog, hidden unless its template asks for WS_VISIBLE (or `show` is set); null when
// the window or any control cannot be made.
HWND create_dialog(HINSTANCE instance, const DialogPlan& plan, HWND owner, DLGPROC proc, LPARAM param, bool show);

// Shows a dialog with the focus on the control it had when it was made.
void show_dialog(HWND dialog);

}  // namespace w32::client
