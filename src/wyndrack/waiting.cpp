// The library's waits: grSleep keeps the test's messages flowing (and ends the test when
// the user pressed the hot key); grSwitchProcess waits one playback delay and lets the test
// window know.
#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/playback.h"
#include "wyndrack/reporting.h"

namespace {

constexpr DWORD kIdleSleepMs = 10;

void end_on_hot_key() {
    wr::LibraryState& lib = wr::library();
    const wr::TrackingBlock* block = lib.tracking.block();
    if (lib.hot_key_enabled && block && block->hot_key) {
        lib.hot_key_enabled = false;
        grMasterQuit(1);
    }
}

}  // namespace

extern "C" {

void grSleep(DWORD ms) {
    end_on_hot_key();
    const DWORD start = GetTickCount();
    MSG msg{};
    for (;;) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Without a desktop nothing the test waits for can come.
            if (wr::desktop_lost()) {
                wr::end_on_lost_desktop();
                return;
            }
            Sleep(kIdleSleepMs);
            if (GetTickCount() - start > ms) return;
            continue;
        }
        if (msg.message == WM_QUIT) ExitProcess(1);
        if (msg.message == WM_CANCELJOURNAL) wr::playback_cancelled();
        DispatchMessage(&msg);
    }
}

void grSwitchProcess(void) {
    wr::LibraryState& lib = wr::library();
    grSleep(lib.playback_delay_ms);
    if (lib.remote || !lib.test_window || lib.yield_send_active) return;
    lib.yield_send_active = true;
    SendMessage(lib.test_window, WR_MSG_YIELD, 0, 0);
    lib.yield_send_active = false;
}

void grSetPlaybackDelay(DWORD ms) { wr::library().playback_delay_ms = ms ? ms : 10; }

}  // extern "C"
