/*
 * Stores the comparison-failed flag in the shared start-up state and reads it back; each set
 * overwrites it.
 */
#include "tqmaster/screen/comparison_flag.h"

#include "tqmaster/core/master_state.h"

namespace tq::screen {

void set_comparison_failed(bool failed) {
    master().startup.comparison_failed = failed;
}

bool comparison_failed() {
    return master().startup.comparison_failed;
}

}  // namespace tq::screen
