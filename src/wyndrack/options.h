// The start-up options of a local test: /c config, /d delete old files, /e error file,
// /l log file, /q exit flag, /v visible. Each argument is compared over the option's two
// characters only, case-insensitively (/delete is /d).
#pragma once

#include <string>
#include <vector>

namespace wr {

struct StartOptions {
    std::string config_file;  // empty: no /c
    std::string error_file;   // empty: no /e
    std::string log_file;     // empty: no /l
    bool delete_old_files = false;
    bool quit_at_end = false;
    bool keep_visible = false;
    // The first repeated /e or /l stops the reading: its error number (1035 or 1037) and
    // message; the files named before it stand.
    short duplicate_error = 0;
    const char* duplicate_message = nullptr;
    // One line for every argument longer than the option it was taken as, so that a path
    // such as /data/x read as /d does not pass unnoticed; start-up writes them to stderr.
    std::vector<std::string> notes;
};

// Reads argv[1] onward.
StartOptions read_start_options(const std::vector<const char*>& words);

}  // namespace wr
