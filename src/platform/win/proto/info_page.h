// The desktop information page: one read-only shared page the server maps into every
// client, so that metrics, the double-click time and the hook generation are local reads.
#pragma once

#include <atomic>
#include <cstdint>

namespace w32::wire {

inline constexpr uint32_t kInfoMagic = 0x57334450;  // "PD3W"
inline constexpr int kMetricCount = 100;
inline constexpr int kColorCount = 32;

struct InfoPage {
    uint32_t magic;
    uint32_t screen_width;
    uint32_t screen_height;
    std::atomic<uint32_t> double_click_time;
    std::atomic<uint32_t> caret_blink_time;
    std::atomic<uint32_t> hook_generation;
    std::atomic<uint32_t> tree_generation;
    uint32_t reserved;
    int32_t metrics[kMetricCount];
    uint32_t colors[kColorCount];
    // Where the desktop's bitmap fonts are, so that every process draws text the same way.
    char font_directory[512];
};
static_assert(sizeof(InfoPage) <= 4096);

}  // namespace w32::wire
