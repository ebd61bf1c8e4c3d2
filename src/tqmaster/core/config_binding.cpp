// How the config tables report inside the master library: catalogue messages, the error
// modes of the library, the test program's command line and the config keyword; their
// exported calls hold the library-call lock like the library's own.
#include "config/config_host.h"
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq::config {
namespace {

void log(int number, MessageArgs args) { log_error_message(false, number, args); }
short fail(short error_number) { return MyMasterQuit(error_number); }
int argc() { return tqGetArgc(); }
const char *argv(int index) { return tqGetArgv(static_cast<short>(index)); }
// The keyword is data, never a format: the catalogue's own text, which lives as long as it.
const char *config_keyword() { return catalogue::message_text(211); }
void enter_call() { master().process.library_calls.lock(); }
void leave_call() { master().process.library_calls.unlock(); }

}  // namespace

const ConfigHost &config_host() {
    static const ConfigHost host{log, fail, argc, argv, config_keyword, enter_call, leave_call};
    return host;
}

}  // namespace tq::config
