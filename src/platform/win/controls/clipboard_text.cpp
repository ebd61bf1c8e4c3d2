// CF_TEXT through the public clipboard calls, with the clipboard and each memory lock held
// only for the scope that needs them.
#include "platform/win/controls/clipboard_text.h"

#include <cstring>

namespace w32::controls {

namespace {

// Scoped ownership of the open clipboard. CloseClipboard runs only if OpenClipboard succeeded, and
// copying is deleted so that it runs at most once.
class OpenedClipboard {
  public:
    explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    explicit operator bool() const { return open_; }

  private:
    bool open_;
};

// Scoped lock on a global memory block. A null handle or a failed lock leaves bytes() null, and
// only a successful lock is undone. The block itself is never freed here.
class LockedMemory {
  public:
    explicit LockedMemory(HGLOBAL memory)
        : memory_(memory), bytes_(memory ? static_cast<char*>(GlobalLock(memory)) : nullptr) {}
    ~LockedMemory() {
        if (bytes_) GlobalUnlock(memory_);
    }
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;
    char* bytes() const { return bytes_; }

  private:
    HGLOBAL memory_;
    char* bytes_;
};

}  // namespace

// The clipboard is emptied before allocating, so a later failure leaves it empty rather than
// holding its old contents. One extra byte holds the terminator: "ab" needs 3 bytes.
bool put_clipboard_text(HWND owner, std::string_view text) {
    OpenedClipboard clipboard(owner);
    if (!clipboard) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return false;
    {
        // The lock lives in its own scope so that it is released before the handle is given to
        // SetClipboardData.
        LockedMemory locked(memory);
        if (!locked.bytes()) {
            GlobalFree(memory);
            return false;
        }
        std::memcpy(locked.bytes(), text.data(), text.size());
        locked.bytes()[text.size()] = 0;
    }
    // On success the clipboard owns the memory.
    if (!SetClipboardData(CF_TEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

std::optional<std::string> clipboard_text(HWND owner) {
    OpenedClipboard clipboard(owner);
    if (!clipboard) return std::nullopt;
    HGLOBAL memory = GetClipboardData(CF_TEXT);
    if (!memory) return std::nullopt;
    LockedMemory locked(memory);
    if (!locked.bytes()) return std::nullopt;
    // strnlen is bounded by the block's size, so text with no terminator inside the block is never
    // read past its end. The string is built before the lock and then the clipboard are released
    // by the destructors.
    return std::string(locked.bytes(), ::strnlen(locked.bytes(), GlobalSize(memory)));
}

}  // namespace w32::controls
