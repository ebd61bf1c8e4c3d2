// The config-table module's failure step and message reporting.
#include "config/config_report.h"

#include "config/config_host.h"
#include "config/config_state.h"

namespace tq::config {

short config_fail(short error_number) {
    config_state().config_error = true;
    return config_host().fail(error_number);
}

short config_report(int number, MessageArgs args, short error_number) {
    config_host().log(number, args);
    return config_fail(error_number);
}

}  // namespace tq::config
