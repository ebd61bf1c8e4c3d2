// The process's global memory blocks (GlobalAlloc and friends). A fixed block is known by its
// data pointer; a moveable block by a handle that is an address in a reserved, inaccessible
// range, so that it never equals a data pointer and faults when used as one. Thread-safe.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace w32::kernel {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using BlockData = std::unique_ptr<std::byte, FreeDeleter>;

struct GlobalBlock {
    BlockData data;        // null for a moveable block that is discarded (size 0)
    std::size_t size = 0;  // as requested, exactly
    std::size_t capacity = 0;
    unsigned lock_count = 0;  // moveable blocks only
    bool discardable = false;
};

// An address range reserved without access rights; moveable handles are addresses in it.
class HandleRange {
  public:
    explicit HandleRange(std::size_t slots);
    ~HandleRange();
    HandleRange(const HandleRange &) = delete;
    HandleRange &operator=(const HandleRange &) = delete;

    std::size_t slots() const { return slots_; }
    HGLOBAL handle(std::size_t slot) const;
    std::optional<std::size_t> slot(HGLOBAL handle) const;

  private:
    void *base_ = nullptr;
    std::size_t slots_ = 0;
};

class GlobalTable {
  public:
    GlobalTable();

    HGLOBAL allocate(UINT flags, std::size_t bytes);
    HGLOBAL reallocate(HGLOBAL memory, std::size_t bytes, UINT flags);
    void *lock(HGLOBAL memory);
    BOOL unlock(HGLOBAL memory);
    HGLOBAL release(HGLOBAL memory);
    SIZE_T size(HGLOBAL memory);
    UINT flags(HGLOBAL memory);
    HGLOBAL handle_of(const void *data);

  private:
    GlobalBlock *find_moveable(HGLOBAL memory, std::size_t *slot = nullptr);
    GlobalBlock *find_fixed(HGLOBAL memory);
    HGLOBAL add_moveable(GlobalBlock block);

    std::mutex mutex_;
    HandleRange range_;
    std::vector<std::optional<GlobalBlock>> moveable_;  // by slot
    std::vector<std::size_t> free_slots_;
    std::unordered_map<const void *, std::size_t> moveable_by_data_;  // for GlobalHandle
    std::unordered_map<const void *, GlobalBlock> fixed_;
};

// The process's table; never destroyed, so that blocks freed during exit stay valid.
GlobalTable &global_table();

}  // namespace w32::kernel
