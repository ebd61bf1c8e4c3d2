// Named sections: shared memory handed out by the desktop, so that a name means the same
// block for every process of one desktop and nothing outlives the last holder. Handles and
// views are counted here; the desktop hears only of the first and the last.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"

#include <map>
#include <sys/mman.h>

using namespace w32::client;
namespace wire = w32::wire;

namespace {

// One open section handle: its own descriptor for the shared memory, the section's name (empty
// when unnamed), the size the desktop reported, and whether views through it may be writable.
struct SectionHandle {
    wire::UniqueFd memory;
    std::string name;
    uint64_t size = 0;
    bool writable = true;
};

// Everything here is guarded by lock. references counts both handles and views per name, so
// SectionRelease reaches the desktop only once the last of either is gone. Handle values start at
// 0x1000 and step by 4.
struct Sections {
    std::mutex lock;
    std::map<uintptr_t, SectionHandle> handles;
    std::map<std::string, int> references;  // handles + views per name
    std::map<const void*, std::pair<std::string, size_t>> views;
    uintptr_t next = 0x1000;
};

// Allocated once and never deleted, so CloseHandle and UnmapViewOfFile still find it while the
// process ends.
Sections& sections() {
    static Sections* s = new Sections;
    return *s;
}

// The caller holds s.lock, and an unnamed section is neither counted nor released. A handle plus
// one view count 2: closing the handle leaves 1, and unmapping the view reaches 0, which erases
// the entry and sends SectionRelease.
void release_reference(Sections& s, const std::string& name) {
    if (name.empty()) return;
    if (--s.references[name] > 0) return;
    s.references.erase(name);
    wire::Writer w(wire::Op::SectionRelease);
    w.str(name);
    request(w);
}

// The answer holds a u32 (skipped here; CreateFileMapping reads it as the existed flag), then the
// size, with the descriptor as fds[0]. Without a descriptor the result is a null handle and
// nothing is counted.
HANDLE add_handle(Answer& a, const std::string& name, bool writable) {
    auto r = a.reader();
    r.u32();
    uint64_t size = r.u64();
    if (a.fds.empty()) return nullptr;
    Sections& s = sections();
    std::lock_guard g(s.lock);
    uintptr_t id = s.next;
    s.next += 4;
    s.handles[id] = SectionHandle{std::move(a.fds[0]), name, size, writable};
    if (!name.empty()) s.references[name]++;
    return reinterpret_cast<HANDLE>(id);
}

}  // namespace

extern "C" {

// Only memory-backed sections (INVALID_HANDLE_VALUE), a nonzero size and read-write or read-only
// protection are accepted. size_high 1 with size_low 0 gives 4 GiB.
HANDLE CreateFileMapping(HANDLE file, void*, DWORD protect, DWORD size_high, DWORD size_low, LPCSTR name) {
    uint64_t size = (static_cast<uint64_t>(size_high) << 32) | size_low;
    if (file != INVALID_HANDLE_VALUE || size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    wire::Writer w(wire::Op::SectionCreate);
    w.str(name ? name : "").u64(size);
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(a.status == wire::Status::BadFrame ? ERROR_INVALID_PARAMETER
                     : a.status == wire::Status::Quota  ? ERROR_NOT_ENOUGH_QUOTA
                                                        : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An existing name still yields a new handle to the same block. The last error is set after
    // add_handle so that it is what the caller sees: ERROR_ALREADY_EXISTS or ERROR_SUCCESS.
    bool existed = a.reader().u32() != 0;
    HANDLE h = add_handle(a, name ? name : "", protect == PAGE_READWRITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Only named sections can be opened, and any refusal from the desktop reads as
// ERROR_FILE_NOT_FOUND. The handle is writable only when FILE_MAP_WRITE was asked for.
HANDLE OpenFileMapping(DWORD access, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    wire::Writer w(wire::Op::SectionOpen);
    w.str(name);
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return add_handle(a, name, (access & FILE_MAP_WRITE) != 0);
}

// Only offset 0 is mapped. bytes 0 means the whole section, and more than the section's size is
// refused. Each view records the name and is counted, so the block stays held after its handle is
// closed.
LPVOID MapViewOfFile(HANDLE h, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes) {
    Sections& s = sections();
    std::lock_guard g(s.lock);
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == s.handles.end() || offset_high || offset_low) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    size_t size = bytes ? bytes : static_cast<size_t>(it->second.size);
    if (size > it->second.size) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A write view needs both FILE_MAP_WRITE and a writable handle; otherwise the view is mapped
    // read-only rather than refused.
    bool write = (access & FILE_MAP_WRITE) && it->second.writable;
    void* p = ::mmap(nullptr, size, PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED, it->second.memory.get(), 0);
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    s.views[p] = {it->second.name, size};
    if (!it->second.name.empty()) s.references[it->second.name]++;
    return p;
}

// Only the exact address MapViewOfFile returned is found; an address inside a view is refused.
BOOL UnmapViewOfFile(LPCVOID address) {
    Sections& s = sections();
    std::lock_guard g(s.lock);
    auto it = s.views.find(address);
    if (it == s.views.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(const_cast<void*>(address), it->second.second);
    std::string name = it->second.first;
    s.views.erase(it);
    release_reference(s, name);
    return TRUE;
}

// Only section handles and the current process's pseudo handle are known here; any other handle
// fails with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE h) {
    Sections& s = sections();
    std::lock_guard g(s.lock);
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == s.handles.end()) {
        // The pseudo handle of the current process needs no closing.
        if (h == GetCurrentProcess()) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string name = it->second.name;
    s.handles.erase(it);
    release_reference(s, name);
    return TRUE;
}

}  // extern "C"
