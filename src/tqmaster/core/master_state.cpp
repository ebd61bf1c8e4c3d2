// The one instance of the master library's process-wide state; the text helpers and the
// config tables compiled into this library find their parts of it here.
#include "tqmaster/core/master_state.h"

#include "text/text_state.h"

namespace tq {

MasterState &master() {
    static MasterState state;
    return state;
}

}  // namespace tq

namespace tq::text {

TextState &text_state() { return master().text; }

}  // namespace tq::text

namespace tq::config {

ConfigState &config_state() { return master().config; }

}  // namespace tq::config
