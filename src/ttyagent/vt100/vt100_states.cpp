// The VT100 parser states: ground, escape, control sequence, DEC private sequence, the
// intermediate-byte sink, line attributes, character-set designation, and the swallowed
// device strings. Each table names every byte; complete() proves it at compile time.
#include "ttyagent/vt100/parser_tables.h"

namespace tq::ttyagent {
namespace {

using A = Action;
using table_building::complete;
using table_building::Span;
using table_building::unassigned;
using table_building::with;

// Byte ranges one to a line, in byte order, as the tables are read.
// clang-format off

// The control bytes most states share.
constexpr Span kControlSpans[] = {
    {0x00, 0x06, A::Ignore},
    {0x07, 0x07, A::Bell},
    {0x08, 0x08, A::Backspace},
    {0x09, 0x09, A::Tab},
    {0x0A, 0x0C, A::LineFeed},
    {0x0D, 0x0D, A::CarriageReturn},
    {0x0E, 0x0E, A::ShiftOut},
    {0x0F, 0x0F, A::ShiftIn},
    {0x10, 0x1A, A::Ignore},
    {0x1B, 0x1B, A::Escape},
    {0x1C, 0x1F, A::Ignore},
};
constexpr ParseTable kControls = with(unassigned(), kControlSpans);

constexpr Span kGroundSpans[] = {
    {0x20, 0x7E, A::Print},
    {0x7F, 0x7F, A::Ground},
};

// Tab and carriage return between ESC and its final byte end the sequence without effect.
constexpr Span kEscSpans[] = {
    {0x09, 0x09, A::Ground},
    {0x0D, 0x0D, A::Ground},
    {0x20, 0x22, A::Intermediate},
    {'#',  '#',  A::LineAttribute},
    {0x24, 0x27, A::Intermediate},
    {'(',  '+',  A::Designate},
    {0x2C, 0x2F, A::Intermediate},
    {'0',  '6',  A::Ground},
    {'7',  '7',  A::SaveCursor},
    {'8',  '8',  A::RestoreCursor},
    {'9',  '<',  A::Ground},
    {'=',  '>',  A::Ground},        // keypad modes: whole sequences, not intermediates
    {'?',  '?',  A::Ground},
    {'@',  '@',  A::Attribute},
    {'A',  'C',  A::Ground},
    {'D',  'D',  A::Index},
    {'E',  'E',  A::NextLine},
    {'F',  'G',  A::Ground},
    {'H',  'H',  A::SetTabStop},
    {'I',  'L',  A::Ground},
    {'M',  'M',  A::ReverseIndex},
    {'N',  'N',  A::SingleShift2},
    {'O',  'O',  A::SingleShift3},
    {'P',  'P',  A::String},
    {'Q',  'S',  A::Ground},
    {'T',  'T',  A::Ignore},
    {'U',  'Z',  A::Ground},
    {'[',  '[',  A::Csi},
    {'\\', ']',  A::Ground},
    {'^',  '_',  A::String},
    {'`',  'b',  A::Ground},
    {'c',  'c',  A::FullReset},
    {'d',  'm',  A::Ground},
    {'n',  'n',  A::LockingShift2},
    {'o',  'o',  A::LockingShift3},
    {'p',  '{',  A::Ground},
    {'|',  '|',  A::LockingShift3Right},
    {'}',  '}',  A::LockingShift2Right},
    {'~',  '~',  A::LockingShift1Right},
    {0x7F, 0x7F, A::Ground},
};

// Device attributes ("c"), modes ("h", "l"), status reports ("n") and terminal parameters
// ("x") are accepted and neither answered nor kept: the agent's pseudo-terminal has a real
// terminal on its other side.
constexpr Span kCsiSpans[] = {
    {0x20, 0x2F, A::Intermediate},
    {'0',  '9',  A::Digit},
    {':',  ':',  A::Ignore},
    {';',  ';',  A::NextParameter},
    {'<',  '>',  A::Ignore},
    {'?',  '?',  A::Private},
    {'@',  '@',  A::InsertCharacters},
    {'A',  'A',  A::CursorUp},
    {'B',  'B',  A::CursorDown},
    {'C',  'C',  A::CursorForward},
    {'D',  'D',  A::CursorBack},
    {'E',  'G',  A::Ground},
    {'H',  'H',  A::CursorPosition},
    {'I',  'I',  A::Ground},
    {'J',  'J',  A::EraseInDisplay},
    {'K',  'K',  A::EraseInLine},
    {'L',  'L',  A::InsertLines},
    {'M',  'M',  A::DeleteLines},
    {'N',  'O',  A::Ground},
    {'P',  'P',  A::DeleteCharacters},
    {'Q',  'S',  A::Ground},
    {'T',  'T',  A::Ignore},
    {'U',  'e',  A::Ground},
    {'f',  'f',  A::CursorPosition},
    {'g',  'g',  A::TabClear},
    {'h',  'l',  A::Ground},
    {'m',  'm',  A::Rendition},
    {'n',  'q',  A::Ground},
    {'r',  'r',  A::ScrollRegion},
    {'s',  0x7F, A::Ground},
};

// Private modes ("h", "l"), restores ("r") and saves ("s") are accepted and ignored.
constexpr Span kDecSpans[] = {
    {0x20, 0x2F, A::Intermediate},
    {'0',  '9',  A::Digit},
    {':',  ':',  A::Ignore},
    {';',  ';',  A::NextParameter},
    {'<',  0x7F, A::Ground},
};

// Swallows a sequence with intermediate bytes up to and including its final byte.
constexpr Span kEigSpans[] = {
    {0x1C, 0x2F, A::Ignore},
    {0x30, 0x7F, A::Ground},
};

// Double height, double width and the alignment pattern ("8") are not kept.
constexpr Span kScrSpans[] = {
    {0x0D, 0x0D, A::Ground},
    {0x20, 0x2F, A::Intermediate},
    {'0',  0x7F, A::Ground},
};

constexpr Span kScsSpans[] = {
    {0x0D, 0x0D, A::Ground},
    {0x20, 0x2F, A::Intermediate},
    {'0',  '2',  A::SetDesignator},
    {'3',  '@',  A::Ground},
    {'A',  'B',  A::SetDesignator},
    {'C',  0x7F, A::Ground},
};

// Inside a device or privacy string: only its terminator, a carriage return, CAN or SUB
// ends it.
constexpr Span kIgnSpans[] = {
    {0x00, 0x0C, A::Ignore},
    {0x0D, 0x0D, A::Ground},
    {0x0E, 0x17, A::Ignore},
    {0x18, 0x18, A::Ground},
    {0x19, 0x19, A::Ignore},
    {0x1A, 0x1A, A::Ground},
    {0x1B, 0x1B, A::StringEscape},
    {0x1C, 0x7F, A::Ignore},
};

// ESC inside a string: "\" terminates the string, anything else goes back into it.
constexpr Span kIesSpans[] = {
    {0x00, '[',  A::String},
    {'\\', '\\', A::Ground},
    {']',  0x7F, A::String},
};

// clang-format on

}  // namespace

constexpr ParseTable groundtable = with(kControls, kGroundSpans);
constexpr ParseTable esctable = with(kControls, kEscSpans);
constexpr ParseTable csitable = with(kControls, kCsiSpans);
constexpr ParseTable dectable = with(kControls, kDecSpans);
constexpr ParseTable eigtable = with(kControls, kEigSpans);
constexpr ParseTable scrtable = with(kControls, kScrSpans);
constexpr ParseTable scstable = with(kControls, kScsSpans);
constexpr ParseTable igntable = with(unassigned(), kIgnSpans);
constexpr ParseTable iestable = with(unassigned(), kIesSpans);

static_assert(complete(groundtable) && complete(esctable) && complete(csitable) &&
              complete(dectable) && complete(eigtable) && complete(scrtable) &&
              complete(scstable) && complete(igntable) && complete(iestable));

}  // namespace tq::ttyagent
