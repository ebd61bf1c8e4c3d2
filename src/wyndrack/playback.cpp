#include "wyndrack/playback.h"

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/module_handle.h"
#include "wyndrack/reporting.h"

namespace wr {
namespace {

PlaybackState& state() { return library().playback; }

// The longest the desktop may leave a running playback's hook uncalled. It calls the hook
// at least once per event it routes, and an event waits at most a few of its own bounded
// waits, so a longer silence means the desktop no longer plays it.
constexpr DWORD kPlaybackSilenceMs = 30000;

void note_hook_called() { state().last_call_tick = GetTickCount(); }

// Installs `hook` and yields until it reports the end; a hook that cannot be installed
// ends the process after the report. The wait is bounded: it ends when the desktop takes
// the hook away (WM_CANCELJOURNAL), goes, or stops calling the hook.
short play_with(HOOKPROC hook, const char* failure_format, bool with_code) {
    PlaybackState& pb = state();
    pb.cancelled = false;
    pb.finished = false;
    note_hook_called();
    HHOOK installed = SetWindowsHookEx(WH_JOURNALPLAYBACK, hook, library_module(), 0);
    if (!installed) {
        pb.finished = true;
        if (desktop_lost()) return end_on_lost_desktop();
        if (with_code)
            gLogError(failure_format, static_cast<int>(GetLastError()));
        else
            gLogError("%s", failure_format);
        ExitProcess(1);
    }
    pb.hook = installed;
    while (!pb.finished) {
        grSwitchProcess();
        if (desktop_lost()) {
            pb.hook = nullptr;
            pb.finished = true;
            return end_on_lost_desktop();
        }
        if (!pb.finished && GetTickCount() - pb.last_call_tick > kPlaybackSilenceMs) {
            if (HHOOK left = pb.hook.exchange(nullptr)) UnhookWindowsHookEx(left);
            pb.finished = true;
            gLogError("Journal playback stopped before its last event: the desktop did not call the hook for %lu s",
                      static_cast<unsigned long>(kPlaybackSilenceMs / 1000));
            grMasterQuit(1);
            return -1;
        }
    }
    if (!pb.cancelled) return 0;
    // As a hook that cannot be installed: reported, and the test ends (with its finish line).
    gLogError("Journal playback was cancelled before its last event: the desktop took the hook away");
    grMasterQuit(1);
    return -1;
}

// The codes both playback hooks answer alike: modal-state changes are acknowledged, anything
// else goes to the next hook.
LRESULT other_code(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_SYSMODALON || code == HC_SYSMODALOFF) return 0;
    return CallNextHookEx(state().hook, code, wParam, lParam);
}

void end_playback() {
    PlaybackState& pb = state();
    if (HHOOK hook = pb.hook.exchange(nullptr)) UnhookWindowsHookEx(hook);
    pb.finished = true;
}

}  // namespace

short play_keys() {
    PlaybackState& pb = state();
    if (pb.keys.size() == 0) return 0;
    pb.key_index = 0;
    short result = play_with(JournalPlaybackHook, "Unable to set Journal Playback Hook: %d", true);
    pb.keys.clear();
    return result;
}

short play_mouse() {
    return play_with(JournalMouseHook, "Unable to set Journal Mouse Hook", false);
}

void playback_cancelled() {
    PlaybackState& pb = state();
    // One that comes when no playback runs (the record hook cancelled) ends nothing.
    if (pb.finished) return;
    pb.hook = nullptr;
    pb.cancelled = true;
    pb.finished = true;
}

}  // namespace wr

using namespace wr;

extern "C" {

LRESULT JournalPlaybackHook(int code, WPARAM wParam, LPARAM lParam) {
    PlaybackState& pb = state();
    if (code == HC_GETNEXT || code == HC_SKIP) note_hook_called();
    switch (code) {
    case HC_GETNEXT: {
        const long index = pb.key_index;
        if (index < 0 || static_cast<std::size_t>(index) >= pb.keys.size() || !lParam) return 0;
        const KeyEvent& e = pb.keys[static_cast<std::size_t>(index)];
        EVENTMSG* event = reinterpret_cast<EVENTMSG*>(lParam);
        event->message = e.message;
        event->paramL = ((e.scan & 0xFFu) << 8) | (e.vk & 0xFFu);
        event->paramH = ((e.extended & 0xFFu) << 8) | 1u;
        event->time = GetTickCount();
        event->hwnd = nullptr;
        return 0;
    }
    case HC_SKIP: {
        const long next = pb.key_index + 1;
        if (next >= static_cast<long>(pb.keys.size())) {
            pb.key_index = -1;
            end_playback();
        } else {
            pb.key_index = next;
        }
        return 0;
    }
    default:
        return other_code(code, wParam, lParam);
    }
}

LRESULT JournalMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    PlaybackState& pb = state();
    if (code == HC_GETNEXT || code == HC_SKIP) note_hook_called();
    switch (code) {
    case HC_GETNEXT: {
        if (!lParam) return 0;
        const MouseEvent e = pb.mouse.current();
        EVENTMSG* event = reinterpret_cast<EVENTMSG*>(lParam);
        event->message = e.message;
        event->paramL = static_cast<UINT>(e.x);
        event->paramH = static_cast<UINT>(e.y);
        event->time = GetTickCount();
        event->hwnd = nullptr;
        return 0;
    }
    case HC_SKIP:
        if (pb.mouse.skip()) end_playback();
        return 0;
    default:
        return other_code(code, wParam, lParam);
    }
}

}  // extern "C"
