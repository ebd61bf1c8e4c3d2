// The escape-sequence parser's vocabulary: the action codes and one 128-entry action table per
// parser state, indexed by a 7-bit byte. The tables themselves live in vt100_states.cpp (the VT100
// states) and attribute_states.cpp (the ESC "@" states).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tq::ttyagent {

enum class Action : std::uint8_t {
    Unassigned,  // never in a finished table; catches gaps at compile time
    // Parser flow. Every action except Ignore and those that name a state returns to ground.
    Ignore,         // keep the current state
    Ground,         // back to `groundtable`, nothing else
    Intermediate,   // enter `eigtable`
    Escape,         // enter `esctable`
    Csi,            // start the parameter list, enter `csitable`
    Private,        // enter `dectable`, keeping the parameters
    Designate,      // remember the target set named by the byte, enter `scstable`
    LineAttribute,  // enter `scrtable`
    String,         // enter `igntable`
    StringEscape,   // enter `iestable`
    Attribute,      // enter `atttable`
    Ioctl,          // enter `ioctltable`
    Digit,
    NextParameter,
    // Controls.
    Print,
    Bell,
    Backspace,
    Tab,
    LineFeed,
    CarriageReturn,
    ShiftOut,
    ShiftIn,
    // Escape sequences.
    SaveCursor,
    RestoreCursor,
    Index,
    NextLine,
    ReverseIndex,
    SetTabStop,
    SingleShift2,
    SingleShift3,
    LockingShift2,
    LockingShift3,
    LockingShift1Right,
    LockingShift2Right,
    LockingShift3Right,
    FullReset,
    SetDesignator,  // the final byte of a designation
    // Control sequences.
    InsertCharacters,
    DeleteCharacters,
    CursorUp,
    CursorDown,
    CursorForward,
    CursorBack,
    CursorPosition,
    EraseInDisplay,
    EraseInLine,
    InsertLines,
    DeleteLines,
    TabClear,
    Rendition,
    ScrollRegion,
};

using ParseTable = std::array<Action, 128>;

extern const ParseTable groundtable;
extern const ParseTable esctable;
extern const ParseTable csitable;
extern const ParseTable dectable;
extern const ParseTable eigtable;
extern const ParseTable scrtable;
extern const ParseTable scstable;
extern const ParseTable igntable;
extern const ParseTable iestable;
extern const ParseTable atttable;
extern const ParseTable ioctltable;

namespace table_building {

struct Span {
    int first;
    int last;  // inclusive
    Action action;
};

// `base` with each span written over it, in order.
constexpr ParseTable with(ParseTable base, std::span<const Span> spans) {
    for (const Span &span : spans)
        for (int byte = span.first; byte <= span.last; ++byte) base[byte] = span.action;
    return base;
}

constexpr ParseTable unassigned() {
    ParseTable table{};
    table.fill(Action::Unassigned);
    return table;
}

constexpr bool complete(const ParseTable &table) {
    for (Action action : table)
        if (action == Action::Unassigned) return false;
    return true;
}

}  // namespace table_building

}  // namespace tq::ttyagent
