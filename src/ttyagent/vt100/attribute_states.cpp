// The parser states behind ESC "@": the attribute selector and the device-control byte that
// may follow it. Neither changes the screen; they only decide how many bytes are swallowed.
#include "ttyagent/vt100/parser_tables.h"

namespace tq::ttyagent {
namespace {

using A = Action;
using table_building::complete;
using table_building::Span;
using table_building::unassigned;
using table_building::with;

// clang-format off
constexpr Span kAttSpans[] = {
    {0x00, '1',  A::Ground},
    {'2',  '2',  A::Ioctl},
    {'3',  '3',  A::Ignore},
    {'4',  0x7F, A::Ground},
};

constexpr Span kIoctlSpans[] = {
    {0x00, 0x7F, A::Ground},
};
// clang-format on

}  // namespace

constexpr ParseTable atttable = with(unassigned(), kAttSpans);
constexpr ParseTable ioctltable = with(unassigned(), kIoctlSpans);

static_assert(complete(atttable) && complete(ioctltable));

}  // namespace tq::ttyagent
