/*
 * Turns a screen operation's failure into a message logged with the screen shown, then a quit.
 */
#include "tqmaster/screen/screen_failure.h"

#include "tqmaster.h"
#include "tqmaster/core/reporting.h"

namespace tq::screen {

short fail_showing_screen(int number, short error_number, MessageArgs args) {
    log_error_message(true, number, args);
    return MyMasterQuit(error_number);
}

}  // namespace tq::screen
