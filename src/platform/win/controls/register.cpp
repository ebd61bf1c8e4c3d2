// The standard classes, registered as global classes of the process with no module.
#include "platform/win/controls/register.h"

#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/dialog_class.h"
#include "platform/win/controls/window_state.h"

namespace w32::controls {

namespace {

void register_one(const char* name, UINT style, WNDPROC proc, int extra_bytes, HBRUSH background = nullptr) {
    WNDCLASS wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra_bytes;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    RegisterClass(&wc);
}

}  // namespace

void register_standard_classes() {
    register_one("Button", CS_DBLCLKS, button_proc, kStateExtraBytes);
    register_one("Static", 0, static_proc, kStateExtraBytes);
    register_one("Edit", CS_DBLCLKS, edit_proc, kStateExtraBytes);
    register_one("ListBox", CS_DBLCLKS, listbox_proc, kStateExtraBytes);
    register_one("ComboLBox", CS_DBLCLKS | CS_SAVEBITS, combo_list_proc, kStateExtraBytes);
    register_one("ComboBox", CS_DBLCLKS, combobox_proc, kStateExtraBytes);
    register_one("ScrollBar", CS_DBLCLKS, scrollbar_proc, kStateExtraBytes);
    // Dialogs, message boxes among them, erase to the window colour their controls sit on.
    register_one("#32770", CS_SAVEBITS, dialog_class_proc, kDialogExtraBytes,
                 reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1)));
    register_one("#32768", CS_SAVEBITS, menu_popup_proc, static_cast<int>(sizeof(LONG_PTR)));
}

}  // namespace w32::controls
