// Loading the localisable character constants from a message catalogue.
#pragma once

#include <functional>

namespace tq::text {

// Replaces each constant that has a message number with the first character (or, for the
// prompt marker, separator set and shifted-character list, the bounded text) of that
// message. `message_text` returns the catalogue text of a number, "" when missing; an
// empty text leaves the built-in value.
void load_char_constants(const std::function<const char *(int)> &message_text);

// Restores every constant to its built-in value.
void reset_char_constants();

}  // namespace tq::text
