// A desktop-wide message hook for the tests: counts, in a named section, the WM_USER+7
// messages that any process of the desktop takes from its queue.
#include <windows.h>


#include <atomic>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) LRESULT CALLBACK CountMessages(int code, WPARAM wp,
                                                                              LPARAM lp) {
    auto* msg = reinterpret_cast<MSG*>(lp);
    if (code == HC_ACTION && wp == PM_REMOVE && msg && msg->message == WM_USER + 7) {
        HANDLE section = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "w32-test-hook-count");
        if (section) {
            if (void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(view)).fetch_add(1);
                UnmapViewOfFile(view);
            }
            CloseHandle(section);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Counts the WM_USER+8 messages sent to windows of any process, in the same section's
// second word.
extern "C" __attribute__((visibility("default"))) LRESULT CALLBACK CountSent(int code, WPARAM wp, LPARAM lp) {
    auto* sent = reinterpret_cast<CWPSTRUCT*>(lp);
    if (code == HC_ACTION && sent && sent->message == WM_USER + 8) {
        HANDLE section = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "w32-test-hook-count");
        if (section) {
            if (void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                std::atomic_ref<uint32_t>(static_cast<uint32_t*>(view)[1]).fetch_add(1);
                UnmapViewOfFile(view);
            }
            CloseHandle(section);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

W32_EXPORT_ORDINALS({1, "CountMessages"}, {2, "CountSent"});
