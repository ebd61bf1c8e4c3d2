// The comparison-failed flag: a failed comparison with a stored screen sets it, a
// successful synchronisation wait clears it, and the end of the test program then writes
// the failure line instead of the success line.
#pragma once

namespace tq::screen {

void set_comparison_failed(bool failed);
bool comparison_failed();

}  // namespace tq::screen
