// The executable's and the client library's paths.
#include "process_paths.h"

#include <dlfcn.h>

#include <system_error>

namespace w32::kernel {

std::filesystem::path executable_path() {
    std::error_code error;
    // /proc/self/exe is a link to the running program's file; if it cannot be read, the result is
    // an empty path.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path own_library_path() {
    Dl_info info{};
    // dladdr on this function's own address finds the object that contains this code.
    if (dladdr(reinterpret_cast<const void *>(&own_library_path), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    std::error_code error;
    auto path = std::filesystem::absolute(info.dli_fname, error);
    // If the path cannot be made absolute, the name is kept as dladdr reported it.
    return error ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace w32::kernel
