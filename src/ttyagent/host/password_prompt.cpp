// Reading the remote password.
#include "ttyagent/host/password_prompt.h"

#include "ttyagent/agent_options.h"

namespace tq::ttyagent {

std::string read_password(const std::function<std::optional<std::uint8_t>()> &next,
                          const std::function<void()> &bell) {
    std::string password;
    // Once 47 bytes are kept the loop ends without reading more, so a return typed after them is
    // left unread.
    while (password.size() < kPasswordLimit) {
        std::optional<std::uint8_t> byte = next();
        if (!byte || *byte == '\r' || *byte == '\n') break;
        if (*byte == 0x08 || *byte == 0x7F) {
            // Backspace with nothing typed only rings; it never removes anything.
            if (password.empty())
                bell();
            else
                password.pop_back();
            continue;
        }
        password += static_cast<char>(*byte);
    }
    return password;
}

}  // namespace tq::ttyagent
