#include "wyndrack/playback.h"

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/module_handle.h"

namespace wr {
namespace {

PlaybackState& state() { return library().playback; }

// Installs `hook` and yields until it reports the end; a hook that cannot be installed
// ends the process after the report.
void play_with(HOOKPROC hook, const char* failure_format, bool with_code) {
    PlaybackState& pb = state();
    pb.finished = false;
    HHOOK installed = SetWindowsHookEx(WH_JOURNALPLAYBACK, hook, library_module(), 0);
    if (!installed) {
        pb.finished = true;
        if (with_code)
            gLogError(failure_format, static_cast<int>(GetLastError()));
        else
            gLogError("%s", failure_format);
        ExitProcess(1);
    }
    pb.hook = installed;
    while (!pb.finished) grSwitchProcess();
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

void play_keys() {
    PlaybackState& pb = state();
    if (pb.keys.size() == 0) return;
    pb.key_index = 0;
    play_with(JournalPlaybackHook, "Unable to set Journal Playback Hook: %d", true);
    pb.keys.clear();
}

void play_mouse() {
    play_with(JournalMouseHook, "Unable to set Journal Mouse Hook", false);
}

void playback_cancelled() {
    PlaybackState& pb = state();
    pb.hook = nullptr;
    pb.finished = true;
}

}  // namespace wr

using namespace wr;

extern "C" {

LRESULT JournalPlaybackHook(int code, WPARAM wParam, LPARAM lParam) {
    PlaybackState& pb = state();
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
