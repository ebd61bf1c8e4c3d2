// What the older API keeps between calls: the full name AttachClient returns.
#pragma once

#include <array>

namespace tq {

struct CompatState {
    std::array<char, 48> attached_name{};  // 47 characters and a NUL
};

}  // namespace tq
