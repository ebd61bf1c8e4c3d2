// Marshalling of the standard messages whose arguments point into the sender's memory. The
// receiving side never trusts a size from the wire beyond the frame's own bounds: buffers it
// lends to its window procedure are capped.
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/core/scroll_bars.h"

#include "platform/win/proto/wire.h"

#include <algorithm>
#include <cstring>

namespace w32::client {

namespace {

enum class Shape {
    ByValue,
    InText,        // lParam: a string to read
    OutText,       // lParam: a buffer of wParam characters to fill
    OutItemText,   // lParam: a buffer sized by the matching ...GETTEXTLEN
    GetLine,       // lParam: buffer whose first WORD is its size
    TwoOutInts,    // wParam, lParam: optional DWORD pointers (EM_GETSEL, SBM_GETRANGE)
    OutRect,       // lParam: RECT
    OutIntArray,   // lParam: wParam ints (LB_GETSELITEMS)
    ScrollInfo,    // lParam: a SCROLLINFO read and filled in (SBM_SETSCROLLINFO, SBM_GETSCROLLINFO)
    InStruct,      // lParam: a structure to read (WM_GETDLGCODE's MSG, WM_DRAWITEM, WM_COMPAREITEM)
    InOutStruct,   // lParam: a structure read and filled in (WM_MEASUREITEM)
};

Shape shape_of(UINT msg) {
    switch (msg) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case LB_DIR:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case CB_DIR:
        return Shape::InText;
    case WM_GETTEXT: return Shape::OutText;
    case LB_GETTEXT:
    case CB_GETLBTEXT: return Shape::OutItemText;
    case EM_GETLINE: return Shape::GetLine;
    case EM_GETSEL:
    case SBM_GETRANGE:
    case CB_GETEDITSEL: return Shape::TwoOutInts;
    case LB_GETITEMRECT:
    case CB_GETDROPPEDCONTROLRECT:
    case EM_GETRECT: return Shape::OutRect;
    case LB_GETSELITEMS: return Shape::OutIntArray;
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO:
    case kScrollBarRead: return Shape::ScrollInfo;
    case WM_GETDLGCODE:
    case WM_DRAWITEM:
    case WM_COMPAREITEM: return Shape::InStruct;
    case WM_MEASUREITEM: return Shape::InOutStruct;
    default: return Shape::ByValue;
    }
}

constexpr std::size_t kMaxBuffer = wire::kMaxText;

// The size of the structure a message's lParam points to.
std::size_t struct_size(UINT msg) {
    switch (msg) {
    case WM_GETDLGCODE: return sizeof(MSG);
    case WM_DRAWITEM: return sizeof(DRAWITEMSTRUCT);
    case WM_COMPAREITEM: return sizeof(COMPAREITEMSTRUCT);
    case WM_MEASUREITEM: return sizeof(MEASUREITEMSTRUCT);
    default: return 0;
    }
}

}  // namespace

bool carries_pointers(UINT msg) {
    return shape_of(msg) != Shape::ByValue;
}

std::vector<uint8_t> marshal_arguments(UINT msg, WPARAM wp, LPARAM lp) {
    std::vector<uint8_t> blob;
    auto* text = reinterpret_cast<const char*>(lp);
    switch (shape_of(msg)) {
    case Shape::InText:
        if (text) {
            std::size_t n = std::min(std::strlen(text), kMaxBuffer - 1);
            blob.assign(text, text + n);
        }
        blob.push_back(text ? 1 : 0);  // last byte: whether the pointer was given
        break;
    case Shape::GetLine:
        if (text) blob.assign(text, text + 2);
        break;
    case Shape::TwoOutInts:
        blob.push_back(wp ? 1 : 0);
        blob.push_back(lp ? 1 : 0);
        break;
    case Shape::ScrollInfo:
        if (lp) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(lp);
            blob.assign(bytes, bytes + sizeof(SCROLLINFO));
        }
        break;
    case Shape::InStruct:
    case Shape::InOutStruct:
        if (lp) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(lp);
            blob.assign(bytes, bytes + struct_size(msg));
        }
        break;
    default: break;
    }
    (void)wp;
    return blob;
}

void unmarshal_results(UINT msg, WPARAM wp, LPARAM lp, LRESULT result,
                       std::span<const uint8_t> out) {
    auto* buffer = reinterpret_cast<char*>(lp);
    switch (shape_of(msg)) {
    case Shape::OutText:
        if (buffer && wp > 0) {
            std::size_t n = std::min<std::size_t>(out.size(), wp - 1);
            if (n) std::memcpy(buffer, out.data(), n);
            buffer[n] = 0;
        }
        break;
    case Shape::OutItemText:
        // Like the message itself, this trusts the caller's buffer to hold the item.
        if (buffer && result >= 0) {
            if (!out.empty()) std::memcpy(buffer, out.data(), out.size());
            buffer[out.size()] = 0;
        }
        break;
    case Shape::GetLine:
        if (buffer && !out.empty()) {
            // No more than the caller's buffer holds, whatever the other side sent.
            WORD size = 0;
            std::memcpy(&size, buffer, sizeof size);
            std::memcpy(buffer, out.data(), std::min<std::size_t>(out.size(), size));
        }
        break;
    case Shape::TwoOutInts:
        if (out.size() == 8) {
            if (wp) std::memcpy(reinterpret_cast<void*>(wp), out.data(), 4);
            if (lp) std::memcpy(reinterpret_cast<void*>(lp), out.data() + 4, 4);
        }
        break;
    case Shape::OutRect:
        if (buffer && out.size() == sizeof(RECT)) std::memcpy(buffer, out.data(), sizeof(RECT));
        break;
    case Shape::OutIntArray:
        if (buffer && !out.empty())
            std::memcpy(buffer, out.data(), std::min<std::size_t>(out.size(), wp * sizeof(int)));
        break;
    case Shape::ScrollInfo:
        // The caller's cbSize and fMask stay as they were; only the values come back.
        if (buffer && out.size() == sizeof(SCROLLINFO)) {
            SCROLLINFO back{};
            std::memcpy(&back, out.data(), sizeof back);
            auto* info = reinterpret_cast<SCROLLINFO*>(buffer);
            info->nMin = back.nMin;
            info->nMax = back.nMax;
            info->nPage = back.nPage;
            info->nPos = back.nPos;
            info->nTrackPos = back.nTrackPos;
        }
        break;
    case Shape::InOutStruct:
        if (buffer && out.size() == struct_size(msg)) std::memcpy(buffer, out.data(), out.size());
        break;
    default: break;
    }
}

LRESULT receive_sent_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                             std::span<const uint8_t> blob, std::vector<uint8_t>& out) {
    if (!is_local(hwnd)) return 0;
    switch (shape_of(msg)) {
    case Shape::ByValue: return call_local(hwnd, msg, wp, lp);
    case Shape::InText: {
        if (blob.empty()) return 0;
        bool given = blob.back() != 0;
        std::string text(blob.begin(), blob.end() - 1);
        return call_local(hwnd, msg, wp, given ? reinterpret_cast<LPARAM>(text.c_str()) : 0);
    }
    case Shape::OutText: {
        // Room for the longest text the wire carries and its terminator.
        std::size_t size = std::min<std::size_t>(wp, kMaxBuffer + 1);
        std::vector<char> buffer(size + 1, 0);
        LRESULT r = call_local(hwnd, msg, size, reinterpret_cast<LPARAM>(buffer.data()));
        std::size_t n = size ? ::strnlen(buffer.data(), size) : 0;
        out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        return r;
    }
    case Shape::OutItemText: {
        UINT len_msg = msg == LB_GETTEXT ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
        LRESULT len = call_local(hwnd, len_msg, wp, 0);
        if (len < 0) return len;
        std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(len), kMaxBuffer - 1);
        std::vector<char> buffer(static_cast<std::size_t>(len) + 1, 0);
        LRESULT r = call_local(hwnd, msg, wp, reinterpret_cast<LPARAM>(buffer.data()));
        out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(
                                                        ::strnlen(buffer.data(), size)));
        return r;
    }
    case Shape::GetLine: {
        WORD max = 0;
        if (blob.size() == 2) std::memcpy(&max, blob.data(), 2);
        std::vector<char> buffer(std::max<std::size_t>(max, 2), 0);
        std::memcpy(buffer.data(), &max, 2);
        LRESULT r = call_local(hwnd, msg, wp, reinterpret_cast<LPARAM>(buffer.data()));
        std::size_t n = std::clamp<LRESULT>(r, 0, max);
        out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        return r;
    }
    case Shape::TwoOutInts: {
        DWORD a = 0, b = 0;
        bool want_a = blob.size() == 2 && blob[0], want_b = blob.size() == 2 && blob[1];
        LRESULT r = call_local(hwnd, msg, want_a ? reinterpret_cast<WPARAM>(&a) : 0,
                               want_b ? reinterpret_cast<LPARAM>(&b) : 0);
        out.resize(8);
        std::memcpy(out.data(), &a, 4);
        std::memcpy(out.data() + 4, &b, 4);
        return r;
    }
    case Shape::OutRect: {
        RECT rect{};
        LRESULT r = call_local(hwnd, msg, wp, reinterpret_cast<LPARAM>(&rect));
        out.resize(sizeof rect);
        std::memcpy(out.data(), &rect, sizeof rect);
        return r;
    }
    case Shape::OutIntArray: {
        std::size_t count = std::min<std::size_t>(wp, kMaxBuffer / sizeof(int));
        std::vector<int> items(count, 0);
        LRESULT r = call_local(hwnd, msg, count, reinterpret_cast<LPARAM>(items.data()));
        std::size_t n = std::clamp<LRESULT>(r, 0, static_cast<LRESULT>(count));
        out.resize(n * sizeof(int));
        if (n) std::memcpy(out.data(), items.data(), out.size());
        return r;
    }
    case Shape::InStruct:
    case Shape::InOutStruct: {
        // The structure rebuilt here. One that did not come whole is not passed on: only
        // WM_GETDLGCODE goes without one (its key message is optional); the others are
        // not answered at all rather than handed a pointer that leads nowhere.
        std::size_t size = struct_size(msg);
        if (blob.size() != size) return msg == WM_GETDLGCODE ? call_local(hwnd, msg, wp, 0) : 0;
        std::vector<uint8_t> local(blob.begin(), blob.end());
        // Its own process's handles mean nothing here (a DC, a window's own pointer).
        if (msg == WM_DRAWITEM) reinterpret_cast<DRAWITEMSTRUCT*>(local.data())->hDC = nullptr;
        LRESULT r = call_local(hwnd, msg, wp, reinterpret_cast<LPARAM>(local.data()));
        if (shape_of(msg) == Shape::InOutStruct) out = std::move(local);
        return r;
    }
    case Shape::ScrollInfo: {
        if (blob.size() != sizeof(SCROLLINFO)) return call_local(hwnd, msg, wp, 0);
        SCROLLINFO info{};
        std::memcpy(&info, blob.data(), sizeof info);
        // A window scroll bar's own state is answered here: no procedure or hook sees it.
        LRESULT r = msg == kScrollBarRead ? answer_scroll_bar_read(hwnd, wp, info)
                                          : call_local(hwnd, msg, wp, reinterpret_cast<LPARAM>(&info));
        out.resize(sizeof info);
        std::memcpy(out.data(), &info, sizeof info);
        return r;
    }
    }
    return 0;
}

}  // namespace w32::client
