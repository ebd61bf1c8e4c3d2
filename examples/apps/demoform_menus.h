/* demoform's menus and dialogs: the menu bar and accelerators from the form's resources,
 * the item it adds to its system menu, and what the menu commands open. */
#ifndef DEMOFORM_MENUS_H
#define DEMOFORM_MENUS_H

#include <windows.h>

/* Gives the frame its menu bar and system-menu item; the client area keeps its size. */
void demoform_attach_menus(HWND frame, HINSTANCE instance);
/* Handles a menu or accelerator command; nonzero when it was one. */
int demoform_menu_command(HWND frame, WPARAM wParam, LPARAM lParam);
/* The form's message loop: accelerators, and the keyboard of the modeless dialog. */
int demoform_message_loop(HWND frame);

#endif
