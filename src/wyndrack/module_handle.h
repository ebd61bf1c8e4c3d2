// The library's own module handle (its load base), which desktop-wide hooks are installed
// with.
#pragma once

#include <windows.h>

namespace wr {

HINSTANCE library_module();

}  // namespace wr
