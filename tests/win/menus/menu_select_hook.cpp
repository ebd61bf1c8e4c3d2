// A desktop-wide send-message hook for the menu tests: appends every WM_MENUSELECT any
// process receives (wParam, lParam) to the named section "w32-test-menuselect": a 32-bit
// count, then the pairs.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {
constexpr uint32_t kCapacity = 250;
}

extern "C" __attribute__((visibility("default"))) LRESULT CALLBACK RecordMenuSelect(int code, WPARAM wp, LPARAM lp) {
    auto* sent = reinterpret_cast<CWPSTRUCT*>(lp);
    if (code == HC_ACTION && sent && sent->message == WM_MENUSELECT) {
        if (HANDLE section = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "w32-test-menuselect")) {
            if (auto* words = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
                uint32_t at = std::atomic_ref<uint32_t>(words[0]).load();
                if (at < kCapacity) {
                    words[1 + 2 * at] = static_cast<uint32_t>(sent->wParam);
                    words[2 + 2 * at] = static_cast<uint32_t>(sent->lParam);
                    std::atomic_ref<uint32_t>(words[0]).store(at + 1);
                }
                UnmapViewOfFile(words);
            }
            CloseHandle(section);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}
