// Building dialog plans from both template forms.
#include "platform/win/client/dialogs/dialog_template.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace w32::client {

namespace {

// Turns a position and size into edges: 10, 20, 50, 14 gives {10, 20, 60, 34}.
RECT units_of(short x, short y, short cx, short cy) { return RECT{x, y, x + cx, y + cy}; }

// Reads the caller's template bytes through the kernel, so that an address that is not
// mapped fails the read instead of the process.
class CheckedBytes {
  public:
    explicit CheckedBytes(const void* start) : start_(static_cast<const uint8_t*>(start)) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    // Rounds the offset from the template start up to a multiple of to: at 13, align(4) moves to
    // 16.
    void align(std::size_t to) { pos_ = (pos_ + to - 1) / to * to; }

    template <typename T> T take() {
        T value{};
        // Failure is sticky: once ok_ is false every later copy refuses and take returns a zero
        // value, so a caller can read several fields and test ok() once.
        if (!copy(&value, sizeof value)) ok_ = false;
        return value;
    }
    // A field that is nothing (0x0000), an ordinal (0xFFFF, then its number) or a UTF-16
    // string; Latin-1 characters are kept, others become '?'.
    void name_or_ordinal(std::string& name, int& ordinal) {
        uint16_t first = take<uint16_t>();
        if (!ok_ || first == 0) return;
        if (first == 0xFFFF) {
            ordinal = take<uint16_t>();
            return;
        }
        name = text_from(first);
    }
    std::string text() {
        uint16_t first = take<uint16_t>();
        return ok_ && first ? text_from(first) : std::string();
    }
    // Creation data is not used, but it must be there.
    void skip(std::size_t n) {
        uint8_t scratch[256];
        while (ok_ && n > 0) {
            // Reads in pieces of the scratch size: 600 bytes go as 256, 256 and 88.
            std::size_t part = std::min(n, sizeof scratch);
            if (!copy(scratch, part)) ok_ = false;
            n -= part;
        }
    }

  private:
    std::string text_from(uint16_t first) {
        std::string out;
        // Ends at a zero character; after a failed read take returns 0, so the loop ends there
        // too.
        for (uint16_t ch = first; ok_ && ch; ch = take<uint16_t>()) out += ch < 256 ? static_cast<char>(ch) : '?';
        return out;
    }
    bool copy(void* out, std::size_t n) {
        // Bounds every read to kTemplateLimit bytes from the start, whatever the template's counts
        // and lengths claim.
        if (!ok_ || pos_ + n > kTemplateLimit) return false;
        iovec local{out, n};
        iovec remote{const_cast<uint8_t*>(start_ + pos_), n};
        // Reading its own process through process_vm_readv reports an unmapped address as an error
        // rather than a fault; a short read also counts as failure, and pos_ moves only after a
        // full copy.
        if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(n)) return false;
        pos_ += n;
        return true;
    }
    const uint8_t* start_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Predefined control classes by their template atoms.
const char* class_of_atom(int atom) {
    switch (atom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return nullptr;
    }
}

}  // namespace

DialogPlan plan_from_resource(const W32_DIALOG& dialog) {
    DialogPlan plan;
    plan.style = dialog.style;
    plan.exstyle = dialog.exStyle;
    plan.units = units_of(dialog.x, dialog.y, dialog.cx, dialog.cy);
    plan.caption = dialog.caption ? dialog.caption : "";
    for (UINT i = 0; dialog.items && i < dialog.count; ++i) {
        const W32_DIALOG_ITEM& item = dialog.items[i];
        // Visible children, as a resource compiler makes them.
        DWORD style = item.style | WS_CHILD | WS_VISIBLE;
        // Resource items get no extended style; a null class or text becomes an empty string.
        plan.items.push_back({item.className ? item.className : "", item.text ? item.text : "", item.id, style, 0,
                              units_of(item.x, item.y, item.cx, item.cy)});
    }
    return plan;
}

std::optional<DialogPlan> plan_from_memory(const DLGTEMPLATE* dialog) {
    if (!dialog) return std::nullopt;
    CheckedBytes in(dialog);
    auto head = in.take<DLGTEMPLATE>();
    if (!in.ok()) return std::nullopt;
    DialogPlan plan;
    plan.style = head.style;
    plan.exstyle = head.dwExtendedStyle;
    plan.units = units_of(head.x, head.y, head.cx, head.cy);
    int class_atom = 0;
    // After the header the fields come in this order: menu, class, caption, and then the font only
    // when DS_SETFONT is set.
    in.name_or_ordinal(plan.menu_name, plan.menu_id);
    in.name_or_ordinal(plan.class_name, class_atom);
    plan.caption = in.text();
    if (head.style & DS_SETFONT) {
        in.take<uint16_t>();  // point size: the desktop has one dialog font
        in.text();
    }
    for (WORD i = 0; i < head.cdit && in.ok(); ++i) {
        // Each item starts on a 4-byte boundary counted from the template start.
        in.align(4);
        auto item = in.take<DLGITEMTEMPLATE>();
        DialogItemPlan out;
        out.style = item.style;
        out.exstyle = item.dwExtendedStyle;
        out.id = item.id;
        out.units = units_of(item.x, item.y, item.cx, item.cy);
        int atom = 0, text_ordinal = 0;
        in.name_or_ordinal(out.class_name, atom);
        in.name_or_ordinal(out.text, text_ordinal);
        if (atom) {
            const char* known = class_of_atom(atom);
            // A class atom outside the known controls fails the whole template.
            if (!known) return std::nullopt;
            out.class_name = known;
        }
        uint16_t extra = in.take<uint16_t>();
        // The creation-data length word is followed by that many bytes, which are read past.
        in.skip(extra);
        // An item with no class name, given neither as a string nor as an atom, fails the
        // template.
        if (!in.ok() || out.class_name.empty()) return std::nullopt;
        plan.items.push_back(std::move(out));
    }
    // Catches a failure in the menu, class, caption or font fields, which the loop condition
    // passes over without reading an item.
    if (!in.ok()) return std::nullopt;
    return plan;
}

}  // namespace w32::client
