// System metrics and system colours of a desktop: fixed tables, apart from the screen size,
// so that every run draws and lays out windows the same way. The server copies the tables
// into the page it shares with its clients; the client answers GetSystemMetrics and
// GetSysColor from that page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace w32 {

inline constexpr std::size_t kMetricCount = 100;   // SM_ indices 0..99
inline constexpr std::size_t kSysColorCount = 32;  // COLOR_ indices 0..31 (0..20 defined)

using MetricTable = std::array<int32_t, kMetricCount>;
using SysColorTable = std::array<uint32_t, kSysColorCount>;

struct Metrics {
    // Every metric but the screen size is fixed.
    Metrics(int screen_width, int screen_height, uint32_t double_click_time_ms);

    // The value of SM_ index `index`; 0 for an index without a value.
    int system_metric(int index) const;

    MetricTable table{};
    uint32_t double_click_time_ms = 0;
};

// The COLORREF of COLOR_ index `index`; 0 for an index without a colour.
uint32_t sys_color(int index);

// All system colours, indexed by COLOR_ index, unused entries 0.
const SysColorTable &sys_color_table();

}  // namespace w32
