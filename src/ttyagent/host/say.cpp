// Writing the agent's texts.
#include "ttyagent/host/say.h"

#include <cstring>

#include "ttyagent/host/pty.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {

// Writes to descriptor 1 through write_all, passing signals::stop_requested so that a write
// blocked on a terminal nobody reads gives up once the process is asked to end.
void say(std::string_view text) {
    write_all(1, text, signals::stop_requested);
}

void say_error(std::string_view text) {
    write_all(2, text, signals::stop_requested);
}

// The whole "label: reason\n" line is built first and then handed to say_error in one piece.
void say_system_error(std::string_view label, int error) {
    std::string text(label);
    text += ": ";
    text += std::strerror(error);
    text += "\n";
    say_error(text);
}

// For example, with_number("Unable to detach shared memory. Error is ", 22) gives that text
// followed by "22\n".
std::string with_number(std::string_view text, int number) {
    return std::string(text) + std::to_string(number) + "\n";
}

}  // namespace tq::ttyagent
