// The VT100 screen emulator the output process runs: every byte the shell writes is fed to
// it in order, and it keeps the screen block (screen_block.h) up to date for the serving process.
// Only characters are kept; renditions are parsed and saved with the cursor, never stored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ttyagent/vt100/parser_tables.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/control_params.h"
#include "ttyagent/vt100/tabs.h"

namespace tq::ttyagent {

class Emulator {
  public:
    // The block usually lives in the shared segment; it must outlive the emulator.
    explicit Emulator(ScreenBlock &block) : block_(block) {}

    // Start-up on a zero-filled block: sets the screen size, then a full reset.
    void start();

    // Partial: the scroll region becomes the whole screen and the parser returns to ground.
    // Full: also tab stops every 8 columns, sets "B", GL 0, GR 2, a blank image, the cursor
    // and the saved cursor home, renditions off.
    void reset(bool full);

    void feed(std::span<const std::uint8_t> bytes);
    void feed(std::string_view bytes);

    const ScreenBlock &block() const { return block_; }
    std::uint32_t rendition() const { return rendition_; }

  private:
    void feed_byte(std::uint8_t byte);
    void perform(Action action, std::uint8_t byte);
    void print(std::uint8_t character);
    void tab();
    void save_cursor();
    void restore_cursor();
    void select_rendition();
    void cursor_position();
    void set_scroll_region();
    void clear_tab_stops();

    ScreenBlock &block_;
    const ParseTable *state_ = &groundtable;
    Params params_;
    std::uint8_t designation_target_ = 0;
    std::uint32_t rendition_ = rendition::kWrapAround;
    TabStops tabs_;
};

}  // namespace tq::ttyagent
