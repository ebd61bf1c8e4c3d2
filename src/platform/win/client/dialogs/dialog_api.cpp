// DialogBox, CreateDialog and EndDialog. A modal dialog runs its own message loop, with its
// owner disabled, until EndDialog; meanwhile the thread keeps serving its other windows and
// messages sent from other processes, so a test can fill in and close the dialog.
#include "platform/win/client/dialogs/dialog_create.h"
#include "platform/win/client/resources/resource_registry.h"

#include <map>
#include <mutex>
#include <utility>

namespace w32::client {

namespace {

struct ModalRun {
    bool ended = false;
    INT_PTR result = 0;
    HWND owner_to_enable = nullptr;  // enabled again as the dialog ends, before it hides
};

// The modal dialogs running in this process, by window.
struct ModalRuns {
    std::mutex lock;
    std::map<HWND, ModalRun*> runs;
};

ModalRuns& modal_runs() {
    static ModalRuns r;
    return r;
}

HWND top_level(HWND hwnd) {
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

INT_PTR run_modal(HINSTANCE instance, const DialogPlan& plan, HWND owner, DLGPROC proc, LPARAM param) {
    HWND owner_top = owner && IsWindow(owner) ? top_level(owner) : nullptr;
    bool owner_was_enabled = owner_top && IsWindowEnabled(owner_top);
    DialogPlan modal = plan;
    modal.style &= ~static_cast<DWORD>(WS_CHILD);
    HWND dialog = create_dialog(instance, modal, owner_top, proc, param, false);
    if (!dialog) return -1;
    ModalRun run;
    run.owner_to_enable = owner_was_enabled ? owner_top : nullptr;
    {
        auto& r = modal_runs();
        std::lock_guard g(r.lock);
        r.runs[dialog] = &run;
    }
    if (owner_was_enabled) EnableWindow(owner_top, FALSE);
    if (!run.ended) show_dialog(dialog);
    MSG m{};
    while (!run.ended && IsWindow(dialog)) {
        BOOL got = GetMessage(&m, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    {
        auto& r = modal_runs();
        std::lock_guard g(r.lock);
        r.runs.erase(dialog);
    }
    // The owner is enabled again before the dialog goes, so that it takes the activation.
    if (run.owner_to_enable) EnableWindow(owner_top, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return run.ended ? run.result : -1;
}

const W32_DIALOG* dialog_resource(HINSTANCE instance, LPCSTR name) {
    const W32_RESOURCE* res = find_resource(instance, RT_DIALOG, name);
    return res ? static_cast<const W32_DIALOG*>(res->data) : nullptr;
}

}  // namespace

}  // namespace w32::client

using namespace w32::client;

extern "C" {

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const W32_DIALOG* dialog = dialog_resource(instance, name);
    return dialog ? run_modal(instance, plan_from_resource(*dialog), owner, proc, param) : -1;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param) {
    auto plan = plan_from_memory(dialog);
    if (!plan) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return run_modal(instance, *plan, owner, proc, param);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const W32_DIALOG* dialog = dialog_resource(instance, name);
    return dialog ? create_dialog(instance, plan_from_resource(*dialog), owner, proc, param, false) : nullptr;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param) {
    auto plan = plan_from_memory(dialog);
    if (!plan) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return create_dialog(instance, *plan, owner, proc, param, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND owner = nullptr;
    {
        auto& r = modal_runs();
        std::lock_guard g(r.lock);
        auto it = r.runs.find(dialog);
        if (it != r.runs.end()) {
            it->second->ended = true;
            it->second->result = result;
            owner = std::exchange(it->second->owner_to_enable, nullptr);
        }
    }
    if (owner) EnableWindow(owner, TRUE);
    // The loop may be waiting for a message: this one wakes it.
    PostMessage(dialog, WM_NULL, 0, 0);
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

}  // extern "C"
