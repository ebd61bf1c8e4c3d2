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
    // Called around every exported call (optional): the library's own calls are marked so.
    void (*enter_call)() = nullptr;
    void (*leave_call)() = nullptr;
};

const ConfigHost &config_host();

// Marks one exported call of the config tables for the host library.
class HostCall {
  public:
    HostCall() {
        if (config_host().enter_call) config_host().enter_call();
    }
    ~HostCall() {
        if (config_host().leave_call) config_host().leave_call();
    }
    HostCall(const HostCall &) = delete;
    HostCall &operator=(const HostCall &) = delete;
};

}  // namespace tq::config
