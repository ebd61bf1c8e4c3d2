// Comparing text against one of the localisable character constants, character by
// character, so a two-byte character is never mistaken for its first byte.
#pragma once

#include "text/dbcs.h"

namespace tq::config {

// True when the character at p is the character constant `constant`.
inline bool is_char(const char *p, const char *constant) {
    return *p && text::char_size(p) == text::char_size(constant) &&
           text::char_compare(p, constant) == 0;
}

}  // namespace tq::config
