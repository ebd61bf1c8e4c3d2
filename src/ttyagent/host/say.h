// The agent's texts for the local terminal and standard error. They are written straight to
// the descriptor: the agent's processes share the terminal, and nothing may be held back in
// a buffer or repeated by a fork. A write blocked by a terminal nobody reads gives way when
// the process is asked to end.
#pragma once

#include <string>
#include <string_view>

namespace tq::ttyagent {

void say(std::string_view text);        // standard output
void say_error(std::string_view text);  // standard error
// "label: reason\n" on standard error, as the system's error texts read.
void say_system_error(std::string_view label, int error);
// `text` followed by the number and a newline: "... Error is %d\n".
std::string with_number(std::string_view text, int number);

}  // namespace tq::ttyagent
