// The window procedures of the standard classes, for their registration.
#pragma once

#include <windows.h>

namespace w32::controls {

// Each has the standard window procedure signature, so it can be put into a window class
// registration as that class's lpfnWndProc.
LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK combo_list_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Attaches a ComboState on WM_NCCREATE and hands every later message to it until WM_NCDESTROY
// releases it.
LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK menu_popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace w32::controls
