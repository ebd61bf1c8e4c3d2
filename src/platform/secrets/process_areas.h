// Where the kernel keeps the arguments and the environment this process was started with:
// the text /proc/PID/cmdline and /proc/PID/environ show.
#pragma once

#include <cstddef>
#include <optional>

namespace tq::secrets {

struct ProcessArea {
    char *begin;
    std::size_t size;
    bool holds(const char *p) const { return p >= begin && p < begin + size; }
};

struct ProcessAreas {
    ProcessArea arguments;
    ProcessArea environment;
};

// From /proc/self/stat; nothing when it cannot be read.
std::optional<ProcessAreas> process_areas();

}  // namespace tq::secrets
