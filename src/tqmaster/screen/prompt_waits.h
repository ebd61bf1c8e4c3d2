// Typing a command once its prompt stands left of the cursor.
#pragma once

#include <string_view>

namespace tq::screen {

// Waits for the prompt (at most one test a second, as many as the time-out has seconds;
// message 215, error 1030 on expiry), then types `command` as it stands: a "%" in it is
// typed, never read as a format. The typing result, or -1.
short type_at_prompt(const char *prompt, std::string_view command);

}  // namespace tq::screen
