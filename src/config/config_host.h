// What the config-table module needs from the library it is compiled into. The master
// library reports through its catalogue and error modes; the GUI library uses built-in
// texts and its own log. Each library defines config_host() once.
#pragma once

#include "text/message_arg.h"

namespace tq::config {

struct ConfigHost {
    // Logs message `number` (level 0) with its arguments, unless the error mode is silent.
    void (*log)(int number, MessageArgs args);
    // The library's failure step: stores the error number; in the ending error mode the
    // program ends here. Returns -1.
    short (*fail)(short error_number);
    // The test program's command line, for switching config files.
    int (*argc)();
    const char *(*argv)(int index);
    // The config keyword (message 211 of the master catalogue).
    const char *(*config_keyword)();
};

const ConfigHost &config_host();

}  // namespace tq::config
