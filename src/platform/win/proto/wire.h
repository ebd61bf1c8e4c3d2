// The desktop's wire: frames exchanged between w32desk and its clients over AF_UNIX
// SOCK_SEQPACKET. A frame is a 16-byte header and a payload of little-endian fields; every
// field is read through a bounds-checked Reader, because the server takes frames from any
// process that can reach its socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace w32::wire {

inline constexpr std::size_t kHeaderSize = 16;
// The one rule for sizes: a text, or any other variable-length field, is at most kMaxText
// bytes (twice the longest line an edit control hands out, EM_GETLINE's 65,535), and a
// frame holds at most one such field plus small fixed fields, so every frame either side
// builds fits in kMaxFrame. The socket's send buffer is sized to carry a whole frame.
inline constexpr std::size_t kMaxText = 128 * 1024;
inline constexpr std::size_t kMaxFixedFields = 8 * 1024;
inline constexpr std::size_t kMaxFrame = kMaxText + kMaxFixedFields;
inline constexpr std::size_t kMaxFds = 4;

enum class Op : uint16_t {
    // Requests from a client; each is answered by a Reply carrying its sequence number.
    Hello = 1,
    RegisterClass,
    UnregisterClass,
    CreateWindow,
    DestroyWindow,
    WindowInfo,
    SetWindowText,
    SetWindowLong,
    SetWindowPos,
    ShowWindow,
    EnableWindow,
    GetRelated,
    FindWindow,
    ListWindows,
    WindowFromPoint,
    Post,
    Send,
    SetFocus,
    GetFocus,
    SetActive,
    GetActive,
    SetForeground,
    GetForeground,
    SetCapture,
    ReleaseCapture,
    GetCapture,
    SectionCreate,
    SectionOpen,
    SectionRelease,
    HookSet,
    HookRemove,
    HookTable,
    KeyEvent,
    MouseEvent,
    GetCursorPos,
    SetCursorPos,
    GetAsyncKeyState,
    SetDoubleClickTime,
    CaretCreate,
    CaretDestroy,
    CaretShow,
    CaretSetPos,
    CaretGetPos,
    SetCaretBlinkTime,
    MessageBoxShown,
    ClipboardOpen,
    ClipboardClose,
    ClipboardEmpty,
    ClipboardSet,
    ClipboardGet,
    CtlTree,
    CtlMessageBoxes,
    CtlWaitIdle,
    CtlShutdown,
    SurfaceAttach,  // u32 top-level window, u32 generation the client has mapped
    ScreenCompose,  // i32 x, y, width, height of the area to compose, u32 whether the fd is wanted
    CaretRect,      // -> u32 top-level window the caret shows in (0: none), i32 left, top,
                    //    right, bottom of the caret on the screen
    MenuCreate,    // u32 pop-up -> u32 menu
    MenuDestroy,   // u32 menu
    MenuItems,     // u32 menu -> u32 pop-up, u32 count, {u32 flags, id, sub-menu, str text}...
    MenuInsert,    // u32 menu, u32 position (~0 appends), u32 flags, id, sub-menu, str text
    MenuModify,    // u32 menu, u32 position, u32 flags, id, sub-menu, str text
    MenuRemove,    // u32 menu, u32 position, u32 whether its pop-up is destroyed too
    MenuSetFlags,  // u32 menu, u32 position, u32 mask, u32 bits -> u32 previous flags
    MenuAttach,    // u32 window, u32 menu bar (0 takes it away)
    MenuOfWindow,  // u32 window, u32 system, u32 revert -> u32 menu
    CtlStats,      // -> str: one "name value" line per figure of the desktop's time-outs
    // One-way frames from a client (no reply).
    SendReply = 0x100,
    HookReply,
    InputDone,
    PostedTaken,  // u32: posted messages the thread took off its queue since it last said
    Waiting,      // u32: the thread waits for messages, its queues empty, having seen this
                  // many frames other than replies
    // Frames from the server.
    Reply = 0x200,
    Posted,
    Input,
    Sent,
    HookCall,
    WindowsGone,  // windows of this thread the desktop destroyed with another one
};

// Reply statuses.
enum class Status : uint32_t {
    Ok = 0,
    BadFrame = 1,       // malformed request; the client is told once, then dropped if it persists
    NoWindow = 2,       // unknown or destroyed window handle
    NotFound = 3,
    Exists = 4,
    Refused = 5,
    TargetGone = 6,     // the receiver of a sent message ended before replying
    TimedOut = 7,
    Unknown = 8,        // unknown request
    Quota = 9,          // a per-thread or per-process bound is reached
};

// Numbers that requests carry besides Win32's own (GW_* relations, SWP_* flags).
// GetRelated: relations beyond GetWindow's.
enum class Relation : uint32_t {
    Parent = 100,    // GetParent: the parent of a child, the owner of a pop-up
    TopLevel = 101,  // the top-level window a window lies in
    Desktop = 102,   // the desktop window
};
// FindWindow: which fields must match.
inline constexpr uint32_t kFindByClass = 1, kFindByTitle = 2, kFindById = 4;
// ListWindows: the direct children only, or every descendant.
enum class ListDepth : uint32_t { Children = 0, Descendants = 1 };
// WindowFromPoint below a parent: which children are passed over.
inline constexpr uint32_t kSkipHidden = 1, kSkipDisabled = 2;
// GetFocus: whose focus.
enum class FocusOf : uint32_t { CallingThread = 0, ForegroundThread = 1 };
// SetWindowPos insert-after handles (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST) as
// 32-bit handles on the wire, and HWND_BROADCAST for posts.
inline constexpr uint32_t kInsertTop = 0, kInsertBottom = 1, kInsertTopmost = 0xFFFFFFFFu,
                          kInsertNoTopmost = 0xFFFFFFFEu;
inline constexpr uint32_t kBroadcast = 0xFFFF;

// Connection roles, sent in Hello.
enum class Role : uint32_t { Thread = 0, Service = 1, Control = 2 };

struct Header {
    uint32_t length = 0;  // whole frame, header included
    uint16_t op = 0;
    uint16_t flags = 0;
    uint32_t seq = 0;
    uint32_t reply_to = 0;
};

// Appends fields to a frame under construction.
class Writer {
  public:
    explicit Writer(Op op, uint32_t seq = 0, uint32_t reply_to = 0);
    Writer& u8(uint8_t v) { return raw(&v, 1); }
    Writer& u16(uint16_t v) { return raw(&v, 2); }
    Writer& u32(uint32_t v) { return raw(&v, 4); }
    Writer& i32(int32_t v) { return raw(&v, 4); }
    Writer& u64(uint64_t v) { return raw(&v, 8); }
    Writer& i64(int64_t v) { return raw(&v, 8); }
    // Both cut a field at kMaxText, so no frame outgrows kMaxFrame.
    Writer& str(std::string_view s);
    Writer& bytes(std::span<const uint8_t> b);
    // The finished frame with its length filled in.
    std::vector<uint8_t>& finish();
    std::size_t size() const { return buffer_.size(); }

  private:
    Writer& raw(const void* p, std::size_t n);
    std::vector<uint8_t> buffer_;
};

// Reads fields of one received frame. A read past the end, or a length that claims more than
// is left, marks the reader failed and yields zeros/empty values from then on.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> payload) : data_(payload) {}
    uint8_t u8() { return fixed<uint8_t>(); }
    uint16_t u16() { return fixed<uint16_t>(); }
    uint32_t u32() { return fixed<uint32_t>(); }
    int32_t i32() { return fixed<int32_t>(); }
    uint64_t u64() { return fixed<uint64_t>(); }
    int64_t i64() { return fixed<int64_t>(); }
    std::string str(std::size_t max = kMaxText);
    std::vector<uint8_t> bytes(std::size_t max = kMaxText);
    bool ok() const { return ok_; }
    // True when every byte was read and nothing failed.
    bool done() const { return ok_ && pos_ == data_.size(); }
    std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

  private:
    template <typename T> T fixed() {
        T v{};
        if (!ok_ || data_.size() - pos_ < sizeof(T)) {
            ok_ = false;
            return T{};
        }
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Checks a received datagram's header; false when it is short, oversized or its length
// field disagrees with what arrived.
bool parse_header(std::span<const uint8_t> frame, Header& out);

}  // namespace w32::wire
