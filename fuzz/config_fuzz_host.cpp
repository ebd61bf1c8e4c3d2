// A silent host for the config parser fuzz target: the state the module needs, no log, and
// a failure step that only returns.
#include "config/config_host.h"
#include "config/config_state.h"
#include "text/text_state.h"

namespace {

void ignore_message(int, tq::MessageArgs) {}
short fail_quietly(short) {
    return -1;
}
int no_arguments() {
    return 0;
}
const char *no_argument(int) {
    return nullptr;
}
const char *no_keyword() {
    return "";
}

}  // namespace

namespace tq::config {

const ConfigHost &config_host() {
    static const ConfigHost host{ignore_message, fail_quietly, no_arguments, no_argument,
                                 no_keyword};
    return host;
}

ConfigState &config_state() {
    static ConfigState state;
    return state;
}

}  // namespace tq::config

namespace tq::text {

TextState &text_state() {
    static TextState state;
    return state;
}

}  // namespace tq::text
