// The emulator's byte loop and the actions the parser tables name (see emulator.h). The
// cursor and image primitives it applies live in cursor.cpp and image_edit.cpp.
#include "ttyagent/vt100/emulator.h"

#include <algorithm>

#include "ttyagent/vt100/charsets.h"
#include "ttyagent/vt100/cursor.h"
#include "ttyagent/vt100/image_edit.h"

namespace tq::ttyagent {

namespace {

constexpr std::uint8_t kDefaultGr = 2;

// What a restore finds when nothing was saved: home, autowrap on, G0 invoked, and all four sets
// US.
SavedCursor home_cursor() {
    return {0, 0, rendition::kWrapAround, 0, kDefaultGr, {kSetUs, kSetUs, kSetUs, kSetUs}};
}

}  // namespace

// Records the image's last row and column in the block, then does a full reset, which blanks the
// image and homes the cursor.
void Emulator::start() {
    block_.last_column = kLastColumn;
    block_.last_row = kLastRow;
    reset(true);
}

// A partial reset restores only the whole-screen scroll region and the ground parser state; a full
// one also resets tab stops, designators, shifts, image, rendition and cursor.
void Emulator::reset(bool full) {
    block_.scroll_top = 0;
    block_.scroll_bottom = kLastRow;
    state_ = &groundtable;
    if (!full) return;
    tabs_.set_every_eighth();
    block_.sets = {kSetUs, kSetUs, kSetUs, kSetUs};
    block_.gl = 0;
    block_.gr = kDefaultGr;
    block_.single_shift = 0;
    blank_screen(block_);
    rendition_ = rendition::kWrapAround;
    move_to(block_, 0, 0);
    // A restore before any save must find a usable cursor: the block starts zero-filled,
    // and sets of 0 would drop every character printed after it.
    block_.saved = home_cursor();
}

void Emulator::feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) feed_byte(byte);
}

void Emulator::feed(std::string_view bytes) {
    for (char byte : bytes) feed_byte(static_cast<std::uint8_t>(byte));
}

// The tables are only looked up with 0x00-0x7F; a high-bit byte such as 0xC1 prints as 'A', and a
// sequence in progress carries on after it.
void Emulator::feed_byte(std::uint8_t byte) {
    // Eight-bit bytes print as their seven-bit character in any state, leaving it unchanged.
    if (byte & 0x80) {
        print(byte & 0x7F);
        return;
    }
    perform((*state_)[byte], byte);
}

void Emulator::perform(Action action, std::uint8_t byte) {
    // Each action ends in groundtable unless its case picks another table; Ignore, Digit and
    // NextParameter return early, keeping the current state so parameters accumulate.
    const ParseTable *next = &groundtable;
    switch (action) {
        case Action::Unassigned:
        case Action::Ground:
        case Action::Bell:
            break;
        case Action::Ignore:
            return;
        case Action::Intermediate:
            next = &eigtable;
            break;
        case Action::Escape:
            next = &esctable;
            break;
        case Action::Csi:
            params_.start();
            next = &csitable;
            break;
        case Action::Private:
            next = &dectable;
            break;
        case Action::Designate:
            // Maps the intermediate '(' ')' '*' '+' to G0-G3; SetDesignator then stores the final
            // byte itself as that set's designator, so ESC ) x puts 'x' in sets[1].
            designation_target_ = static_cast<std::uint8_t>(byte - '(');  // ( ) * + name G0..G3
            next = &scstable;
            break;
        case Action::LineAttribute:
            next = &scrtable;
            break;
        case Action::String:
            next = &igntable;
            break;
        case Action::StringEscape:
            next = &iestable;
            break;
        case Action::Attribute:
            next = &atttable;
            break;
        case Action::Ioctl:
            next = &ioctltable;
            break;
        case Action::Digit:
            params_.add_digit(byte - '0');
            return;
        case Action::NextParameter:
            params_.next();
            return;
        case Action::Print:
            print(byte);
            break;
        case Action::Backspace:
            cursor_back(block_, 1);
            break;
        case Action::Tab:
            tab();
            break;
        case Action::LineFeed:
        // A line feed moves down without a carriage return, scrolling the region at its bottom;
        // NextLine below adds the return.
        case Action::Index:
            index(block_, 1);
            break;
        case Action::CarriageReturn:
            carriage_return(block_);
            break;
        case Action::ShiftOut:
            block_.gl = 1;
            break;
        case Action::ShiftIn:
            block_.gl = 0;
            break;
        case Action::SaveCursor:
            save_cursor();
            break;
        case Action::RestoreCursor:
            restore_cursor();
            break;
        case Action::NextLine:
            index(block_, 1);
            carriage_return(block_);
            break;
        case Action::ReverseIndex:
            reverse_index(block_, 1);
            break;
        case Action::SetTabStop:
            tabs_.set(block_.cursor_column);
            break;
        case Action::SingleShift2:
            block_.single_shift = 2;
            break;
        case Action::SingleShift3:
            block_.single_shift = 3;
            break;
        case Action::LockingShift2:
            block_.gl = 2;
            break;
        case Action::LockingShift3:
            block_.gl = 3;
            break;
        case Action::LockingShift1Right:
            block_.gr = 1;
            break;
        case Action::LockingShift2Right:
            block_.gr = 2;
            break;
        case Action::LockingShift3Right:
            block_.gr = 3;
            break;
        case Action::FullReset:
            reset(true);
            break;
        case Action::SetDesignator:
            block_.sets[designation_target_] = byte;
            break;
        case Action::InsertCharacters:
            // A missing or 0 count acts as 1, so these sequences always move or edit by at least
            // one.
            insert_characters(block_, params_.count_or_one());
            break;
        case Action::DeleteCharacters:
            delete_characters(block_, params_.count_or_one());
            break;
        case Action::CursorUp:
            cursor_up(block_, params_.count_or_one());
            break;
        case Action::CursorDown:
            cursor_down(block_, params_.count_or_one());
            break;
        case Action::CursorForward:
            cursor_forward(block_, params_.count_or_one());
            break;
        case Action::CursorBack:
            cursor_back(block_, params_.count_or_one());
            break;
        case Action::CursorPosition:
            cursor_position();
            break;
        case Action::EraseInDisplay:
            // The erase mode passes through unchanged: a missing parameter arrives as kNotGiven
            // (-1), and image_edit decides what each value means.
            erase_in_display(block_, params_[0]);
            break;
        case Action::EraseInLine:
            erase_in_line(block_, params_[0]);
            break;
        case Action::InsertLines:
            insert_lines(block_, params_.count_or_one());
            break;
        case Action::DeleteLines:
            delete_lines(block_, params_.count_or_one());
            break;
        case Action::TabClear:
            clear_tab_stops();
            break;
        case Action::Rendition:
            select_rendition();
            break;
        case Action::ScrollRegion:
            set_scroll_region();
            break;
    }
    state_ = next;
}

void Emulator::print(std::uint8_t character) {
    // A single shift selects G2 or G3 for this one character and is cleared before translation,
    // even when the character is then dropped.
    std::uint8_t set_index = block_.gl;
    if (block_.single_shift != 0) {
        set_index = block_.single_shift;
        block_.single_shift = 0;
    }
    // Set indices live in the shared block; never index past its four designators.
    auto glyph = translate(block_.sets[set_index & 3], character);
    if (!glyph) return;
    // Past kLastColumn the character wraps to the next line's start (scrolling at the region
    // bottom) only when a wrap is pending and kWrapAround is set; otherwise it is dropped.
    if (block_.cursor_column > kLastColumn) {
        if (!block_.wrap_pending || !(rendition_ & rendition::kWrapAround)) return;
        index(block_, 1);
        carriage_return(block_);
    }
    block_.characters[cell_index(block_.cursor_row, block_.cursor_column)] = *glyph;
    int column = block_.cursor_column + 1;
    block_.cursor_column = column;
    // Filling the last column leaves the column at kLastColumn + 1 with a wrap pending, so whether
    // to wrap is decided by the next printable character.
    if (column > kLastColumn) block_.wrap_pending = 1;
}

void Emulator::tab() {
    if (block_.wrap_pending) {
        index(block_, 1);
        carriage_return(block_);
    }
    // A stop beyond the image is clamped to the last column, and landing there marks a wrap
    // pending, which a following tab or backspace then acts on.
    int column = std::min(tabs_.next_after(block_.cursor_column), kLastColumn);
    block_.cursor_column = column;
    if (column == kLastColumn) block_.wrap_pending = 1;
}

void Emulator::save_cursor() {
    block_.saved = {block_.cursor_row, block_.cursor_column, rendition_, block_.gl,
                    block_.gr,         block_.sets};
}

void Emulator::restore_cursor() {
    const SavedCursor &saved = block_.saved;
    block_.sets = saved.sets;
    // Masking with 3 keeps the shift indices within the four designators whatever the saved fields
    // hold.
    block_.gl = saved.gl & 3;
    block_.gr = saved.gr & 3;
    // Only the bits under kAttributes come from the save; the other bits of rendition_ keep their
    // current values.
    rendition_ = (rendition_ & ~rendition::kAttributes) | (saved.flags & rendition::kAttributes);
    move_to(block_, saved.row, saved.column);
}

// Parameters apply in order, so 0;1;31 clears, then sets kBold and kForeground; no parameters at
// all give one kNotGiven, which clears like 0. Colours only raise a flag.
void Emulator::select_rendition() {
    using namespace rendition;
    for (int i = 0; i < params_.count(); ++i) {
        int p = params_[i];
        if (p <= 0)
            rendition_ &= ~kAttributes;
        else if (p == 1 || p == 5)
            rendition_ |= kBold;
        else if (p == 4)
            rendition_ |= kUnderline;
        else if (p == 7)
            rendition_ |= kReverse;
        else if (p >= 30 && p <= 37)
            rendition_ |= kForeground;
        else if (p >= 40 && p <= 47)
            rendition_ |= kBackground;
        else if (p == 100)
            rendition_ &= ~(kForeground | kBackground);
    }
}

// Parameters are 1-based: 5;10 moves to row 4, column 9; a missing or 0 value counts as 1, so none
// at all homes the cursor, and move_to clamps values past the image.
void Emulator::cursor_position() {
    int row = params_[0];
    int column = params_.count() >= 2 ? params_[1] : Params::kNotGiven;
    move_to(block_, std::max(row, 1) - 1, std::max(column, 1) - 1);
}

// Parameters 5;20 make rows 4-19 the region and home the cursor; a missing, 0 or too large bottom
// means kRows, and a top not above the bottom changes nothing.
void Emulator::set_scroll_region() {
    int top = std::max(params_[0], 1);
    int bottom = params_[1];
    if (params_.count() < 2 || bottom <= 0 || bottom > kRows) bottom = kRows;
    if (top >= bottom) return;
    block_.scroll_top = top - 1;
    block_.scroll_bottom = bottom - 1;
    move_to(block_, 0, 0);
}

// A missing or 0 mode clears the stop at the cursor column, 3 clears every stop, and other modes
// do nothing.
void Emulator::clear_tab_stops() {
    int mode = params_[0];
    if (mode <= 0)
        tabs_.clear(block_.cursor_column);
    else if (mode == 3)
        tabs_.clear_all();
}

}  // namespace tq::ttyagent
