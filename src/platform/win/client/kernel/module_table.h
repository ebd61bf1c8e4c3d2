// The process's modules by HMODULE, which is the module's load base. A module is opened once
// and never closed: a hook procedure of a freed module may still be running on some stack.
// FreeLibrary only counts down, after which the module is no longer found by name or handle.
// Thread-safe.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace w32::kernel {

struct ModuleView {
    void *library = nullptr;  // the dlopen handle, for symbol look-up
    HMODULE base = nullptr;
    std::string path;
};

class ModuleTable {
  public:
    // LoadLibrary: the module's base, or null with the Win32 error in `error`.
    HMODULE load(std::string_view name, DWORD &error);
    // GetModuleHandle: a module already in the process, or null.
    HMODULE find(std::string_view name);
    // The module whose base is `base` (null: the executable).
    std::optional<ModuleView> describe(HMODULE base);
    // FreeLibrary: false for a handle that is no module.
    bool release(HMODULE base);

  private:
    struct Entry {
        void *library = nullptr;
        std::string path;
        unsigned load_count = 0;  // LoadLibrary calls not yet freed
        bool resident = false;    // in the process before (or apart from) LoadLibrary
        bool present() const { return resident || load_count > 0; }
    };

    Entry *entry_for_library(void *library, HMODULE base, bool resident);

    std::mutex mutex_;
    std::map<HMODULE, Entry> modules_;
};

ModuleTable &module_table();

// The load base of the running executable.
HMODULE executable_base();

}  // namespace w32::kernel
