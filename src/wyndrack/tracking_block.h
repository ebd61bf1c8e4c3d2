// The "tqshmemmap" tracking block: six 32-bit fields shared by every process on the
// desktop into which the library's hooks are loaded. Hooks in other processes write whole
// words without a lock; the test thread reads them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace wr {

inline constexpr const char* kTrackingBlockName = "tqshmemmap";

struct TrackingBlock {
    std::atomic<uint32_t> focus_window;
    std::atomic<uint32_t> hot_key;
    std::atomic<uint32_t> menu_window;
    std::atomic<uint32_t> menu_handle;
    std::atomic<uint32_t> menu_active;
    std::atomic<uint32_t> modal_window;
};
static_assert(sizeof(TrackingBlock) == 24);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// One mapping of the block: created (zero-filled when new) or opened, unmapped and closed
// when it goes.
class TrackingMapping {
  public:
    TrackingMapping() = default;
    ~TrackingMapping() { release(); }
    TrackingMapping(const TrackingMapping&) = delete;
    TrackingMapping& operator=(const TrackingMapping&) = delete;

    // Creates the block or maps the existing one; false when neither works.
    bool create();
    // Maps the block only if some process holds it; false when it does not exist.
    bool open();
    void release();
    TrackingBlock* block() const { return block_; }

  private:
    bool map();
    HANDLE section_ = nullptr;
    TrackingBlock* block_ = nullptr;
};

inline HWND handle_from_field(uint32_t value) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}
inline uint32_t field_from_handle(HWND window) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace wr
