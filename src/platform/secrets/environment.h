// Secrets handed to a program through its environment: the secret itself in one variable, or
// the name of a file whose first line is the secret in another. Unlike the command line,
// neither shows in the process list.
#pragma once

#include <string>

namespace tq::secrets {

struct EnvironmentSecret {
    enum class Source { kNone, kValue, kFile, kUnreadableFile };
    Source source = Source::kNone;
    std::string value;  // kValue, kFile: the secret
    std::string file;   // kFile, kUnreadableFile: the file named
    int error = 0;      // kUnreadableFile: the errno of the failed read
};

// What becomes of the two variables once read.
enum class AfterReading {
    kRemove,  // gone from the environment: no child process inherits them
    kKeep,    // still set for this process and its children
};

// The value of `value_variable` when it is set (even empty); otherwise the first line of the
// file `file_variable` names (without its line end). Either way the copy in the environment
// the process was started with (what /proc/PID/environ shows) is overwritten.
EnvironmentSecret secret_from_environment(const char *value_variable, const char *file_variable,
                                          AfterReading after);

}  // namespace tq::secrets
