// The keystrokes, screen fetches and short waits the portal operations are made of. Every
// keystroke fetches the next screen, so the text-UI hook has copied the current portal into
// the window image again when it returns.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tq::screen::formity {

// One key; 0, or -1 after the typing failure.
short type_key(unsigned key);
// A text as it stands (a "%" is a "%"), in pieces of the longest a typing request takes.
short type_text(std::string_view text);
// A new screen without typing; 0 or -1.
short fetch_screen();
// A pause on the waits' clock.
void pause(std::chrono::milliseconds duration);

// A catalogue text the operations type or search for, as it stands ("" when missing).
std::string catalogue_text(int number);

// Waits for the text UI (the library's time-out; message 34, error 1026); 0 or -1.
short wait_for_text_ui();
// Waits up to 5 seconds for a highlighted cell in the window; the wait simply ends.
void wait_for_highlight();

}  // namespace tq::screen::formity
