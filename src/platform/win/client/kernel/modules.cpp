// LoadLibrary, GetModuleHandle, GetModuleFileName, GetProcAddress and FreeLibrary. A
// procedure is found by name, or by ordinal through the module's published ordinal table;
// only the module's own symbols count, never those of the libraries it uses.
#include <dlfcn.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "module_table.h"

using w32::kernel::module_table;
using w32::kernel::ModuleView;

namespace {

// A symbol defined by the module itself.
void *own_symbol(const ModuleView &module, const char *name) {
    // dlsym on a handle also searches the libraries that module depends on, so the result is
    // checked below.
    void *symbol = dlsym(module.library, name);
    if (symbol == nullptr) return nullptr;
    Dl_info info{};
    // A symbol whose object base differs from the module's base came from another library and is
    // rejected.
    if (dladdr(symbol, &info) == 0 || info.dli_fbase != module.base) return nullptr;
    return symbol;
}

// The table is an array ended by an entry with a null name; ordinal 0 is never looked up.
const char *name_for_ordinal(const ModuleView &module, WORD ordinal) {
    const auto *table =
        static_cast<const W32_ORDINAL_EXPORT *>(own_symbol(module, W32_ORDINAL_EXPORTS_SYMBOL));
    if (table == nullptr || ordinal == 0) return nullptr;
    for (const W32_ORDINAL_EXPORT *entry = table; entry->name != nullptr; ++entry)
        if (entry->ordinal == ordinal) return entry->name;
    return nullptr;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR file_name) {
    DWORD error = ERROR_SUCCESS;
    // A null name becomes empty, which load reports as ERROR_MOD_NOT_FOUND.
    HMODULE module = module_table().load(file_name ? file_name : "", error);
    if (module == nullptr) SetLastError(error);
    return module;
}

HMODULE GetModuleHandle(LPCSTR module_name) {
    // A null name asks for the executable; there is no lookup, and the last error is left alone.
    if (module_name == nullptr) return w32::kernel::executable_base();
    HMODULE module = module_table().find(module_name);
    if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

DWORD GetModuleFileName(HMODULE module, LPSTR file_name, DWORD size) {
    const auto view = module_table().describe(module);
    if (!view) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // This is checked after the module lookup, so an unknown module reports ERROR_MOD_NOT_FOUND
    // even when there is no buffer.
    if (file_name == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Example: a 20-character path and size 10 copy 9 characters plus the terminator, return 9 and
    // set ERROR_INSUFFICIENT_BUFFER. A size of 21 copies all 20 characters and sets ERROR_SUCCESS.
    const std::size_t length = std::min<std::size_t>(view->path.size(), size - 1);
    std::memcpy(file_name, view->path.data(), length);
    file_name[length] = '\0';
    SetLastError(length < view->path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return DWORD(length);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
    const auto view = module_table().describe(module);
    if (!view) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A value that fits in the low word is an ordinal. It resolves only through the module's
    // ordinal table; without one, the call fails with ERROR_PROC_NOT_FOUND.
    const char *name =
        IS_INTRESOURCE(proc_name) ? name_for_ordinal(*view, LOWORD(proc_name)) : proc_name;
    void *symbol = name ? own_symbol(*view, name) : nullptr;
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (module_table().release(module)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
