// Switching config files by the test program's command line: each config argument in turn
// names the next file to set up.
#include <cstring>

#include "config/config_chars.h"
#include "config/config_host.h"
#include "config/config_report.h"
#include "config/config_state.h"
#include "tqmaster.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::config {
namespace {

constexpr short kErrorNoFurtherConfig = 1040;

// The file name after the keyword, past any spaces and equals signs.
const char *file_name_after_keyword(const char *argument, const char *keyword) {
    const auto &chars = text::text_state().chars;
    const char *p = argument + std::strlen(keyword);
    while (is_char(p, chars.space.data()) || is_char(p, chars.equals.data()))
        p = text::next_char(p);
    return p;
}

}  // namespace
}  // namespace tq::config

using namespace tq::config;

extern "C" {

TQ_API short tqTryToSwitchConfigFile(void) {
    tq::config::HostCall call;
    const ConfigHost &host = config_host();
    const char *keyword = host.config_keyword();
    ConfigState &state = config_state();
    for (int index = state.switch_arg_index; index < host.argc(); ++index) {
        const char *argument = host.argv(index);
        if (!tq::text::starts_with_keyword(argument, keyword)) continue;
        // Moved on before the set-up, so a file that fails is not tried again and a loop
        // over the config arguments always ends.
        state.switch_arg_index = index + 1;
        return tqSetupConfigTable(file_name_after_keyword(argument, keyword)) == 0 ? 1 : -1;
    }
    return 0;
}

TQ_API short tqSwitchConfigFile(void) {
    tq::config::HostCall call;
    switch (tqTryToSwitchConfigFile()) {
        case 1:
            return 0;
        case 0:
            return config_report(214, {}, kErrorNoFurtherConfig);
        default:
            return -1;
    }
}

}  // extern "C"
