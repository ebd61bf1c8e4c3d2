// The load directory: where the catalogues of a program are looked for. On this platform it
// is the directory of the program path, or the directory TQLOAD names.
#include <cstdlib>
#include <string>

#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"

extern "C" void MyLoadDirectory(const char *program_path) {
    tq::LibraryCall call;
    auto &startup = tq::master().startup;
    std::string directory;
    if (const char *base = std::getenv("TQLOAD"); base && *base) {
        directory = base;
        while (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\'))
            directory.pop_back();
    } else if (program_path) {
        std::string path = program_path;
        auto cut = path.find_last_of("/\\");
        if (cut != std::string::npos) directory = path.substr(0, cut == 0 ? 1 : cut);
    }
    // A load directory the catalogue paths cannot hold is left empty (the current directory
    // and PATH are still searched) rather than cut to a wrong folder.
    if (directory.size() > 255) directory.clear();
    startup.load_directory = directory;
    startup.load_directory_set = true;
}
