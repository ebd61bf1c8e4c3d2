#include "wyndrack/module_handle.h"

#include <dlfcn.h>

namespace wr {

HINSTANCE library_module() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&library_module), &info)) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

}  // namespace wr
