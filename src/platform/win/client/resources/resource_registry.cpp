// Registration and look-up of module resources.
#include "platform/win/client/resources/resource_registry.h"

#include "platform/win/client/kernel/module_table.h"

#include <dlfcn.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <vector>

namespace w32::client {

namespace {

// Holds, per module base address, the resource entries that W32RegisterResources appended, and
// searches them in registration order under a mutex. A null instance stands for the executable.
// find_resource returns the first entry with matching type and name that has data; find_string
// scans every string table for the ID.
struct Registry {
    std::mutex lock;
    std::map<HINSTANCE, std::vector<W32_RESOURCE>> modules;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool same_name(LPCSTR a, LPCSTR b) {
    // An integer ID matches only the same ID and never a string; two strings compare without
    // regard to case.
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return strcasecmp(a, b) == 0;
}

const std::vector<W32_RESOURCE>* table_of(HINSTANCE instance) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.modules.find(instance_or_executable(instance));
    return it == r.modules.end() ? nullptr : &it->second;
}

}  // namespace

HINSTANCE instance_or_executable(HINSTANCE instance) {
    return instance ? instance : reinterpret_cast<HINSTANCE>(w32::kernel::executable_base());
}

const W32_RESOURCE* find_resource(HINSTANCE instance, LPCSTR type, LPCSTR name) {
    const auto* table = table_of(instance);
    bool type_seen = false;
    if (table && name) {
        for (const W32_RESOURCE& res : *table) {
            if (!same_name(res.type, type)) continue;
            type_seen = true;
            // Entries without data are passed over and the search goes on with later ones.
            if (same_name(res.name, name) && res.data) return &res;
        }
    }
    // The error tells whether any entry of the type exists; a null name, or a module with no
    // table, reports the type as not found.
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

const char* find_string(HINSTANCE instance, UINT id) {
    const auto* table = table_of(instance);
    if (table) {
        for (const W32_RESOURCE& res : *table) {
            if (!same_name(res.type, RT_STRING) || !res.data) continue;
            const auto* strings = static_cast<const W32_STRING*>(res.data);
            for (UINT i = 0; i < res.count; ++i)
                if (strings[i].id == id && strings[i].text) return strings[i].text;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace w32::client

extern "C" BOOL W32RegisterResources(const void* address, const W32_RESOURCE* table, UINT count) {
    Dl_info info{};
    // dladdr finds the shared object holding `address`, and its load base becomes the module's
    // HINSTANCE, so a module registers by passing any address inside itself.
    if (!address || !table || dladdr(address, &info) == 0 || !info.dli_fbase) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& r = w32::client::registry();
    std::lock_guard g(r.lock);
    auto& entries = r.modules[static_cast<HINSTANCE>(info.dli_fbase)];
    // Repeated registrations append, so earlier entries are found first.
    entries.insert(entries.end(), table, table + count);
    return TRUE;
}
