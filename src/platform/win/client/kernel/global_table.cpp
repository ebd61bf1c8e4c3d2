// The global memory table: allocation, resizing, locking and look-up of blocks.
#include "global_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace w32::kernel {
namespace {

// Moveable handles are addresses 8 bytes apart in a reserved range, 2^21 × 8 = 16 MiB, that is
// never readable. A handle therefore never equals a fixed block's malloc pointer.
constexpr std::size_t kHandleStride = 8;
constexpr std::size_t kHandleSlots = std::size_t(1) << 21;  // 16 MiB of address space

// Resizes `block` to `bytes`. Without `may_move` the data must stay where it is, which
// allows shrinking and growing within what is already allocated.
bool resize(GlobalBlock &block, std::size_t bytes, UINT flags, bool may_move) {
    if (may_move && bytes != block.capacity) {
        void *grown = std::realloc(block.data.get(), std::max<std::size_t>(bytes, 1));
        if (grown == nullptr) return false;
        (void)block.data.release();
        block.data.reset(static_cast<std::byte *>(grown));
        block.capacity = bytes;
    } else if (bytes > block.capacity) {
        return false;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > block.size)
        std::memset(block.data.get() + block.size, 0, bytes - block.size);
    block.size = bytes;
    return true;
}

std::optional<GlobalBlock> new_block(UINT flags, std::size_t bytes) {
    GlobalBlock block;
    // A moveable block of 0 bytes has no data, which is the discarded state, and no flags are
    // recorded for it.
    if (bytes == 0 && (flags & GMEM_MOVEABLE)) return block;  // born discarded
    // At least 1 byte is allocated, so a fixed block of 0 bytes still has its own non-null pointer
    // to serve as its handle.
    void *data = (flags & GMEM_ZEROINIT) ? std::calloc(std::max<std::size_t>(bytes, 1), 1)
                                         : std::malloc(std::max<std::size_t>(bytes, 1));
    if (data == nullptr) return std::nullopt;
    block.data.reset(static_cast<std::byte *>(data));
    block.size = block.capacity = bytes;
    block.discardable = (flags & GMEM_DISCARDABLE) != 0;
    return block;
}

}  // namespace

// Only address space is reserved: no access and no backing memory. On failure base_ and slots_ are
// not set here.
HandleRange::HandleRange(std::size_t slots) {
    void *base = mmap(nullptr, slots * kHandleStride, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base != MAP_FAILED) {
        base_ = base;
        slots_ = slots;
    }
}

HandleRange::~HandleRange() {
    if (base_ != nullptr) munmap(base_, slots_ * kHandleStride);
}

// Slot 3 gives base + 24.
HGLOBAL HandleRange::handle(std::size_t slot) const {
    return static_cast<std::byte *>(base_) + slot * kHandleStride;
}

// Rejects addresses outside the range and addresses between slots, so base + 25 gives nullopt.
std::optional<std::size_t> HandleRange::slot(HGLOBAL handle) const {
    const auto address = reinterpret_cast<uintptr_t>(handle);
    const auto base = reinterpret_cast<uintptr_t>(base_);
    if (base_ == nullptr || address < base || address >= base + slots_ * kHandleStride ||
        (address - base) % kHandleStride != 0)
        return std::nullopt;
    return (address - base) / kHandleStride;
}

GlobalTable::GlobalTable() : range_(kHandleSlots) {}

// A slot can be in range and still be empty, freed or never used, and that gives nullptr too.
GlobalBlock *GlobalTable::find_moveable(HGLOBAL memory, std::size_t *slot_out) {
    const auto slot = range_.slot(memory);
    if (!slot || *slot >= moveable_.size() || !moveable_[*slot]) return nullptr;
    if (slot_out) *slot_out = *slot;
    return &*moveable_[*slot];
}

GlobalBlock *GlobalTable::find_fixed(HGLOBAL memory) {
    const auto found = fixed_.find(memory);
    return found == fixed_.end() ? nullptr : &found->second;
}

// Freed slots are reused first, the most recently freed first. Then the table grows, and it gives
// nullptr once all 2^21 slots are taken. The data pointer is indexed for handle_of.
HGLOBAL GlobalTable::add_moveable(GlobalBlock block) {
    std::size_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else if (moveable_.size() < range_.slots()) {
        slot = moveable_.size();
        moveable_.emplace_back();
    } else {
        return nullptr;
    }
    if (block.data) moveable_by_data_[block.data.get()] = slot;
    moveable_[slot] = std::move(block);
    return range_.handle(slot);
}

// The memory is allocated before the mutex is taken. A fixed block's handle is its data pointer.
HGLOBAL GlobalTable::allocate(UINT flags, std::size_t bytes) {
    auto block = new_block(flags, bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    if (flags & GMEM_MOVEABLE) {
        HGLOBAL handle = add_moveable(std::move(*block));
        if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return handle;
    }
    void *data = block->data.get();
    fixed_.emplace(data, std::move(*block));
    return data;
}

// For a moveable handle the same handle is always returned on success. GMEM_MODIFY changes only
// the discardable flag. The block may move while it is unlocked, or when GMEM_MOVEABLE is passed.
HGLOBAL GlobalTable::reallocate(HGLOBAL memory, std::size_t bytes, UINT flags) {
    std::lock_guard lock(mutex_);
    std::size_t slot = 0;
    if (GlobalBlock *block = find_moveable(memory, &slot)) {
        if (flags & GMEM_MODIFY) {
            block->discardable = (flags & GMEM_DISCARDABLE) != 0;
            return memory;
        }
        void *old_data = block->data.get();
        // A locked block asked for 0 bytes is not discarded and goes to resize.
        if (bytes == 0 && block->lock_count == 0) {  // discards the contents, keeps the handle
            block->data.reset();
            block->size = block->capacity = 0;
        } else if (!resize(*block, bytes, flags,
                           block->lock_count == 0 || (flags & GMEM_MOVEABLE))) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // The data index is updated whenever the pointer changed, including a discard, which
        // leaves no entry behind.
        if (old_data != block->data.get()) {
            if (old_data) moveable_by_data_.erase(old_data);
            if (block->data) moveable_by_data_[block->data.get()] = slot;
        }
        return memory;
    }
    const auto found = fixed_.find(memory);
    if (found == fixed_.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // GMEM_MODIFY with GMEM_MOVEABLE turns a fixed block into a moveable one under a new handle.
    // Without GMEM_MOVEABLE nothing changes.
    if (flags & GMEM_MODIFY) {
        if (!(flags & GMEM_MOVEABLE)) return memory;
        GlobalBlock block = std::move(found->second);
        fixed_.erase(found);
        block.discardable = (flags & GMEM_DISCARDABLE) != 0;
        return add_moveable(std::move(block));
    }
    // A fixed block moves only when the caller allows it.
    if (!resize(found->second, bytes, flags, (flags & GMEM_MOVEABLE) != 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void *data = found->second.data.get();
    // A fixed block that moved is keyed again under its new pointer, which is also its new handle.
    if (data != memory) {
        GlobalBlock block = std::move(found->second);
        fixed_.erase(found);
        fixed_.emplace(data, std::move(block));
    }
    return data;
}

// A moveable block's count rises and its data is returned. A discarded block gives nullptr and its
// count stays the same. A fixed handle is its own pointer and has no count.
void *GlobalTable::lock(HGLOBAL memory) {
    std::lock_guard lock(mutex_);
    if (GlobalBlock *block = find_moveable(memory)) {
        if (!block->data) return nullptr;  // discarded
        ++block->lock_count;
        return block->data.get();
    }
    if (find_fixed(memory)) return memory;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Unlocking returns TRUE while the block is still locked and FALSE with NO_ERROR once its count
// reaches 0. After two locks, three unlocks give TRUE, then FALSE with NO_ERROR, then
// ERROR_NOT_LOCKED.
BOOL GlobalTable::unlock(HGLOBAL memory) {
    std::lock_guard lock(mutex_);
    if (GlobalBlock *block = find_moveable(memory)) {
        if (block->lock_count == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
        if (--block->lock_count > 0) return TRUE;
        SetLastError(NO_ERROR);
        return FALSE;
    }
    if (find_fixed(memory)) {  // a fixed block has no lock count: it is never locked
        SetLastError(NO_ERROR);
        return FALSE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// A null handle gives nullptr and sets no error. Success gives nullptr, and an unknown handle is
// returned as is. A freed moveable slot goes back for reuse.
HGLOBAL GlobalTable::release(HGLOBAL memory) {
    if (memory == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    std::size_t slot = 0;
    if (GlobalBlock *block = find_moveable(memory, &slot)) {
        if (block->data) moveable_by_data_.erase(block->data.get());
        moveable_[slot].reset();
        free_slots_.push_back(slot);
        return nullptr;
    }
    if (fixed_.erase(memory) == 1) return nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
}

SIZE_T GlobalTable::size(HGLOBAL memory) {
    std::lock_guard lock(mutex_);
    if (GlobalBlock *block = find_moveable(memory)) return block->size;
    if (GlobalBlock *block = find_fixed(memory)) return block->size;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// The lock count is capped to the GMEM_LOCKCOUNT bits, then the discardable and discarded bits are
// added. A fixed block reports 0.
UINT GlobalTable::flags(HGLOBAL memory) {
    std::lock_guard lock(mutex_);
    if (GlobalBlock *block = find_moveable(memory)) {
        UINT result = std::min<unsigned>(block->lock_count, GMEM_LOCKCOUNT);
        if (block->discardable) result |= GMEM_DISCARDABLE;
        if (!block->data) result |= GMEM_DISCARDED;
        return result;
    }
    if (find_fixed(memory)) return 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
}

// Fixed pointers are checked first, then the moveable index. Only a block's start is found; a
// pointer inside a block is not.
HGLOBAL GlobalTable::handle_of(const void *data) {
    std::lock_guard lock(mutex_);
    if (fixed_.count(data)) return const_cast<void *>(data);
    const auto found = moveable_by_data_.find(data);
    if (found != moveable_by_data_.end()) return range_.handle(found->second);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Created on first use and never destroyed.
GlobalTable &global_table() {
    static GlobalTable *const table = new GlobalTable;
    return *table;
}

}  // namespace w32::kernel
