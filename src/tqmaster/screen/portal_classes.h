// What kind of portal the window image holds (menu, data list, display-only list, data
// form, edit screen, information box) and the properties of forms.
#pragma once

#include "tqmaster/screen/portal_window.h"

namespace tq::screen::formity {

bool is_menu(const PortalWindow &window);
bool is_data_list(const PortalWindow &window);
bool is_display_only_list(const PortalWindow &window);
bool is_empty_menu_or_list(const PortalWindow &window);
bool form_allows_input(const PortalWindow &window);
// Some cell but the first is highlighted, and the first is not.
bool inverse_video_text_exists(const PortalWindow &window);

// These type keys (Home, then End) to find the field: 1, 0, or -1 after a typing failure.
short form_has_single_field();
short form_has_fields();

}  // namespace tq::screen::formity
