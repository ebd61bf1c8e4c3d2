// Opening, finding and counting modules.
#include "module_table.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

#include "module_names.h"
#include "module_search.h"
#include "process_paths.h"

namespace w32::kernel {
namespace {

// The address where the object behind a dlopen handle is mapped. The link map's l_addr is
// only the relocation offset (0 for a fixed-address executable), so the base comes from
// dladdr of the object's dynamic section instead.
HMODULE base_of(void *library) {
    // A failed dlinfo, or a link map without a dynamic section, gives null, which callers treat as
    // a bad module.
    link_map *map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_ld == nullptr)
        return nullptr;
    Dl_info info{};
    // dladdr on an address inside the object reports the start of that object's mapping in
    // dli_fbase.
    if (dladdr(map->l_ld, &info) == 0) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// If the path cannot be made absolute, the path is kept as given.
std::string absolute_path(const std::string &path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string path_of(void *library) {
    link_map *map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return {};
    return absolute_path(map->l_name);
}

// Whether `name` ("app", "app.exe") names the running executable.
bool names_executable(std::string_view name) {
    // An executable path that cannot be read never matches. A bare name matches exactly, or with
    // four extra characters ".exe" or ".EXE"; "app.Exe" does not match. A path must equal the
    // executable's path as a path, without resolving.
    const auto exe = executable_path().filename().string();
    if (exe.empty()) return false;
    if (is_module_path(name)) return std::filesystem::path(name) == executable_path();
    return name == exe || (name.size() == exe.size() + 4 && name.starts_with(exe) &&
                           (name.ends_with(".exe") || name.ends_with(".EXE")));
}

}  // namespace

HMODULE executable_base() {
    // Computed once, on the first call; dlopen(nullptr) gives the handle of the main program.
    static const HMODULE base = base_of(dlopen(nullptr, RTLD_NOW));
    return base;
}

ModuleTable::Entry *ModuleTable::entry_for_library(void *library, HMODULE base, bool resident) {
    // Entries are keyed by base, so one library opened under two names shares one entry. The
    // library, path and resident flag are set only on insertion and are kept afterwards.
    auto [it, inserted] = modules_.try_emplace(base);
    if (inserted) {
        it->second.library = library;
        // For the executable, the path comes from executable_path rather than from the link map's
        // name.
        it->second.path = base == executable_base() ? executable_path().string() : path_of(library);
        it->second.resident = resident;
    }
    return &it->second;
}

HMODULE ModuleTable::load(std::string_view name, DWORD &error) {
    if (name.empty()) {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    void *library = nullptr;
    bool was_present = false;
    if (const auto file = find_module_file(name)) {
        // The RTLD_NOLOAD probe before the real open tells whether the library was already in the
        // process. That becomes the resident flag, which keeps the entry present after every
        // FreeLibrary call.
        was_present = dlopen(file->c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
        library = dlopen(file->c_str(), RTLD_NOW);
        if (library == nullptr) {
            error = ERROR_BAD_EXE_FORMAT;  // the file is there but is no loadable library
            return nullptr;
        }
    } else if (!is_module_path(name)) {
        // Last, the dynamic loader's own search (system directories, run paths).
        for (const auto &candidate : module_file_names(name)) {
            // Each iteration overwrites was_present, so it describes the candidate that finally
            // opened.
            was_present = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
            library = dlopen(candidate.c_str(), RTLD_NOW);
            if (library) break;
        }
    }
    // This is reached for a path that does not exist, and for a bare name that neither the search
    // directories nor the loader could open.
    if (library == nullptr) {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    const HMODULE base = base_of(library);
    if (base == nullptr) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    // The lock guards only the table; the dlopen calls above run without it.
    std::lock_guard lock(mutex_);
    Entry *entry = entry_for_library(library, base, was_present);
    // Each successful load adds one count, and release takes one away.
    ++entry->load_count;
    return base;
}

HMODULE ModuleTable::find(std::string_view name) {
    if (names_executable(name)) return executable_base();
    const auto candidates = module_file_names(name);
    {
        std::lock_guard lock(mutex_);
        // Once a matching module has been freed, the search stops here. The dlopen probe below
        // would still find the mapped library and revive it.
        bool freed = false;  // a module of that name was loaded and freed
        for (const auto &[base, entry] : modules_) {
            const auto file = file_name_part(entry.path);
            for (const auto &candidate : candidates) {
                // A path candidate must equal the stored full path; a bare candidate is compared
                // with the file name part. For example, "WYNDRACK.DLL" matches an entry
                // "/opt/lib/libwyndrack.so".
                if (is_module_path(candidate) ? entry.path != candidate : file != candidate)
                    continue;
                if (entry.present()) return base;
                freed = true;
            }
        }
        if (freed) return nullptr;
    }
    // The module is not in the table. The loader is asked, without loading anything, whether a
    // library of that name is already mapped, for example one linked at start.
    for (const auto &candidate : candidates) {
        void *library = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr) continue;
        const HMODULE base = base_of(library);
        if (base == nullptr) continue;
        std::lock_guard lock(mutex_);
        const auto known = modules_.find(base);
        // The base may already be known under another name; its present state decides the result.
        if (known != modules_.end()) return known->second.present() ? base : nullptr;
        // Recorded as resident with a count of 0, so release can never make it absent.
        entry_for_library(library, base, true);
        return base;
    }
    return nullptr;
}

std::optional<ModuleView> ModuleTable::describe(HMODULE base) {
    if (base == nullptr) base = executable_base();
    {
        std::lock_guard lock(mutex_);
        const auto known = modules_.find(base);
        if (known != modules_.end()) {
            // A freed module is hidden from GetModuleFileName and GetProcAddress, although it
            // stays mapped.
            if (!known->second.present()) return std::nullopt;
            return ModuleView{known->second.library, base, known->second.path};
        }
    }
    // A module the program did not load through us: one linked at start, or the executable.
    Dl_info info{};
    // Only the exact start of a mapped object counts as a module handle; an address inside a
    // module is rejected.
    if (dladdr(base, &info) == 0 || info.dli_fbase != base) return std::nullopt;
    void *library = base == executable_base() ? dlopen(nullptr, RTLD_NOW)
                                              : dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Recorded as resident, so the next call for this base finds it in the table.
    const Entry *entry = entry_for_library(library, base, true);
    return ModuleView{entry->library, base, entry->path};
}

bool ModuleTable::release(HMODULE base) {
    {
        std::lock_guard lock(mutex_);
        const auto known = modules_.find(base);
        if (known != modules_.end()) {
            if (!known->second.present()) return false;
            // The count never goes below zero. A resident entry with no loads stays present, so
            // the call succeeds without changing anything.
            if (known->second.load_count > 0) --known->second.load_count;
            return true;
        }
    }
    // For an unknown base, describe records it if it is the start of a mapped object. The result
    // is then true without effect; otherwise it is false.
    return describe(base).has_value();  // a module linked at start cannot be freed: no effect
}

ModuleTable &module_table() {
    // Allocated and never deleted, so the table outlives static destructors during exit.
    static ModuleTable *const table = new ModuleTable;
    return *table;
}

}  // namespace w32::kernel
