// Feeds what a damaged or hostile desktop could send to the client library: frames arriving
// on a thread's connection (replies, posted and input messages, sent messages with their
// marshalled arguments, hook calls, destroyed windows), answers to the library's own calls
// with the results it copies into the caller's buffers, and the messages then retrieved.
// The connection is one end of a socket pair; the fuzzer holds the other end, writes the
// frames and throws away what the library sends back.
//
// The input is a list of records: a kind byte, a 2-byte little-endian length and that many
// bytes.
//   0  a datagram as it is (headers fuzzed too)
//   1  a frame: op index (Reply, Posted, Input, Sent, HookCall, WindowsGone), 4 bytes of
//      reply-to, then the payload
//   2  an answer: call index, 2 bytes of buffer size, then the reply payload; the answer is
//      written first, then the library call that reads it is made
//   3  retrieve, translate and dispatch every queued message
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/proto/wire.h"

namespace wire = w32::wire;
namespace client = w32::client;

namespace {

// A window of this process, so that sent messages reach a procedure and their arguments
// are rebuilt; the seeds name it.
constexpr uint32_t kWindow = 0x00010002;
const char kText[] = "the fuzzed window's text";

// Answers each marshalled message as a well-behaved procedure would, without any call to
// the desktop (nobody would answer it).
LRESULT CALLBACK window_proc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    auto* buffer = reinterpret_cast<char*>(lp);
    switch (msg) {
    case WM_GETTEXT: {
        if (!buffer || wp == 0) return 0;
        std::size_t n = std::min<std::size_t>(sizeof kText - 1, wp - 1);
        std::memcpy(buffer, kText, n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT: return buffer ? static_cast<LRESULT>(std::strlen(buffer)) : 0;
    case EM_GETLINE: {
        WORD size = 0;
        std::memcpy(&size, buffer, sizeof size);
        std::size_t n = std::min<std::size_t>(size, sizeof kText - 1);
        std::memcpy(buffer, kText, n);
        return static_cast<LRESULT>(n);
    }
    case LB_GETTEXTLEN: return static_cast<LRESULT>(sizeof kText - 1);
    case LB_GETTEXT: std::memcpy(buffer, kText, sizeof kText); return static_cast<LRESULT>(sizeof kText - 1);
    case EM_GETSEL:
        if (wp) *reinterpret_cast<DWORD*>(wp) = 1;
        if (lp) *reinterpret_cast<DWORD*>(lp) = 2;
        return MAKELRESULT(1, 2);
    case LB_GETITEMRECT: *reinterpret_cast<RECT*>(lp) = RECT{1, 2, 3, 4}; return 0;
    case LB_GETSELITEMS: {
        auto* items = reinterpret_cast<int*>(lp);
        for (WPARAM i = 0; i < wp; ++i) items[i] = static_cast<int>(i);
        return static_cast<LRESULT>(wp);
    }
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lp);
        if (!info) return 0;
        if (msg == SBM_GETSCROLLINFO) *info = SCROLLINFO{sizeof *info, SIF_ALL, 1, 2, 3, 4, 5};
        return info->nPos;
    }
    default: return 0;
    }
}

struct Session {
    int desktop_end = -1;
    uint32_t calls = 0;  // requests the link has made, so an answer can name the next one

    Session() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) __builtin_trap();
        wire::size_send_buffer(pair[0]);
        wire::size_send_buffer(pair[1]);
        desktop_end = pair[1];
        auto& ts = client::thread_state();
        ts.link = std::make_unique<client::Link>(wire::UniqueFd(pair[0]), wire::Role::Thread);
        client::Process& p = client::process();
        std::lock_guard g(p.lock);
        client::LocalWindow w;
        w.proc = window_proc;
        w.thread_id = static_cast<DWORD>(::syscall(SYS_gettid));
        p.windows[kWindow] = std::move(w);
    }
    ~Session() {
        auto& ts = client::thread_state();
        ts = client::ThreadState{};
        ::close(desktop_end);
        client::Process& p = client::process();
        std::lock_guard g(p.lock);
        p.windows.clear();
    }

    void write(const std::vector<uint8_t>& frame) {
        ::send(desktop_end, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    // What the library sent back goes nowhere.
    void discard() {
        static uint8_t sink[wire::kMaxFrame + 1];
        while (::recv(desktop_end, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }
    void take_frames() {
        if (auto* l = client::thread_state().link.get()) l->drain();
        discard();
    }
};

std::vector<uint8_t> frame(wire::Op op, uint32_t reply_to, const uint8_t* data, std::size_t size) {
    wire::Writer w(op, 0, reply_to);
    std::vector<uint8_t> out = w.finish();
    out.insert(out.end(), data, data + size);
    uint32_t length = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &length, sizeof length);
    return out;
}

constexpr wire::Op kServerOps[] = {wire::Op::Reply,   wire::Op::Posted,   wire::Op::Input,
                                   wire::Op::Sent,    wire::Op::HookCall, wire::Op::WindowsGone};

// Messages whose results are copied into the caller's memory, and one by value.
constexpr UINT kSentMessages[] = {WM_GETTEXT, EM_GETLINE, EM_GETSEL, LB_GETITEMRECT, LB_GETSELITEMS,
                                  LB_GETTEXT, WM_SETTEXT, WM_USER};

// One library call that reads the answer already waiting on the connection.
void call_with_answer(Session& s, uint8_t which, uint16_t size, const uint8_t* data, std::size_t length) {
    auto* l = client::thread_state().link.get();
    if (!l || !l->alive()) return;
    s.write(frame(wire::Op::Reply, ++s.calls, data, length));
    HWND other = reinterpret_cast<HWND>(uintptr_t{0x00020003});  // not this process's
    switch (which % (5 + std::size(kSentMessages))) {
    case 0: {
        std::vector<char> text(size + 1u);
        GetWindowText(other, text.data(), static_cast<int>(text.size()));
        break;
    }
    case 1: {
        char name[64];
        GetClassName(other, name, sizeof name);
        break;
    }
    case 2: IsWindowVisible(other); break;
    case 3 + std::size(kSentMessages): {
        // A menu's items as the desktop lists them, one text copied out.
        std::vector<char> text(size + 1u);
        GetMenuString(reinterpret_cast<HMENU>(uintptr_t{0x00A00001}), 0, text.data(), static_cast<int>(text.size()),
                      MF_BYPOSITION);
        break;
    }
    case 4 + std::size(kSentMessages): {
        // A scroll bar's SCROLLINFO: only its values come back into the caller's structure.
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        DWORD_PTR result = 0;
        SendMessageTimeout(other, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info), SMTO_NORMAL, 1000, &result);
        break;
    }
    default: {
        UINT msg = kSentMessages[which % (5 + std::size(kSentMessages)) - 3];
        // Buffers exactly as large as a careful caller makes them; LB_GETTEXT's is sized for
        // the longest item the wire can carry, since the message itself takes no size. Sized
        // once, before lp points into it.
        std::vector<char> buffer(msg == LB_GETTEXT       ? wire::kMaxText + 1
                                 : msg == LB_GETITEMRECT ? sizeof(RECT)
                                                         : std::max<std::size_t>(size, 4));
        WPARAM wp = size;
        LPARAM lp = reinterpret_cast<LPARAM>(buffer.data());
        DWORD first = 0, second = 0;
        if (msg == EM_GETLINE) {
            WORD word = static_cast<WORD>(buffer.size() < 0x10000 ? buffer.size() : 0xFFFF);
            std::memcpy(buffer.data(), &word, sizeof word);
        } else if (msg == EM_GETSEL) {
            wp = reinterpret_cast<WPARAM>(&first);
            lp = reinterpret_cast<LPARAM>(&second);
        } else if (msg == LB_GETSELITEMS) {
            wp = buffer.size() / sizeof(int);
        } else if (msg == WM_SETTEXT) {
            buffer.back() = 0;
        }
        DWORD_PTR result = 0;
        SendMessageTimeout(other, msg, wp, lp, SMTO_NORMAL, 1000, &result);
        break;
    }
    }
    s.discard();
}

void retrieve_all() {
    MSG m;
    for (int i = 0; i < 256 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Session s;
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        uint8_t kind = data[pos];
        std::size_t length = data[pos + 1] | (data[pos + 2] << 8);
        pos += 3;
        length = std::min(length, size - pos);
        const uint8_t* body = data + pos;
        pos += length;
        switch (kind % 4) {
        case 0:
            s.write(std::vector<uint8_t>(body, body + length));
            s.take_frames();
            break;
        case 1: {
            if (length < 5) break;
            uint32_t reply_to;
            std::memcpy(&reply_to, body + 1, sizeof reply_to);
            s.write(frame(kServerOps[body[0] % std::size(kServerOps)], reply_to, body + 5, length - 5));
            s.take_frames();
            break;
        }
        case 2:
            if (length < 3) break;
            call_with_answer(s, body[0], static_cast<uint16_t>(body[1] | (body[2] << 8)), body + 3, length - 3);
            break;
        case 3:
            retrieve_all();
            s.discard();
            break;
        }
    }
    retrieve_all();
    return 0;
}
