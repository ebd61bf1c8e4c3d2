// The text state of programs that read no catalogue (the directory daemon, and the directory
// client outside the master library): the built-in character constants and no lead bytes.
#include "text/text_state.h"

namespace tq::text {

TextState &text_state() {
    static TextState state;
    return state;
}

}  // namespace tq::text
