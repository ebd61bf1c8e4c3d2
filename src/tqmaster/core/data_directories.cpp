// The installed data folders, found from the library's own location.
#include "tqmaster/core/data_directories.h"

#include <dlfcn.h>

#include <filesystem>

namespace tq {

std::vector<std::string> installed_data_directories() {
    std::vector<std::string> directories;
    Dl_info info{};
    // dladdr on one of the library's own functions gives the path of the shared object that holds
    // it, so the installed copy is found with no environment set; if the lookup fails, only the
    // configured folder is offered.
    if (dladdr(reinterpret_cast<void *>(&installed_data_directories), &info) && info.dli_fname) {
        std::filesystem::path library = info.dli_fname;
        // Two levels up from the library file, then share/tarquill: for /opt/x/lib/libtq.so this
        // is /opt/x/share/tarquill.
        directories.push_back(
            (library.parent_path().parent_path() / "share" / "tarquill").string());
    }
#ifdef TQ_INSTALL_DATADIR
    directories.push_back(TQ_INSTALL_DATADIR);
#endif
    return directories;
}

}  // namespace tq
