// Activation, foreground and focus, decided here for the whole desktop and honoured for the
// windows of any thread. The notifications go to the windows' own threads as sends, in the
// order applications expect, and the caller is answered once they have all been handled.
#include "platform/win/server/desktop.h"

#include <windows.h>

namespace w32::server {

ConnId Desktop::foreground_thread() const {
    auto it = windows_.find(foreground_);
    return it == windows_.end() ? 0 : it->second.thread;
}

bool Desktop::eligible_for_activation(Hwnd h) {
    Window* w = window(h);
    return w && w->parent == desktop_window_ && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED) && w->class_name != "#32768" &&
           w->class_name != "ComboLBox";
}

void Desktop::activate(Hwnd top, std::function<void()> then) {
    Window* nw = window(top);
    if (!nw || nw->parent != desktop_window_) {
        then();
        return;
    }
    Hwnd old = window(foreground_) ? foreground_ : 0;
    restack(top, Stack::Top);
    if (old == top) {
        then();
        return;
    }
    Connection* nt = connection(nw->thread);
    Connection* ot = old ? connection(window(old)->thread) : nullptr;
    std::vector<ChainStep> steps;
    if (old) {
        steps.push_back({old, WM_NCACTIVATE, FALSE, 0});
        steps.push_back({old, WM_ACTIVATE, WA_INACTIVE, static_cast<int64_t>(top)});
        if (ot && ot != nt) {
            if (ot->focus) steps.push_back({ot->focus, WM_KILLFOCUS, 0, 0});
            ot->focus = 0;
            ot->active = 0;
            steps.push_back({old, WM_ACTIVATEAPP, FALSE, nt ? nt->tid : 0});
        }
    }
    if (!ot || ot != nt) steps.push_back({top, WM_ACTIVATEAPP, TRUE, ot ? ot->tid : 0});
    steps.push_back({top, WM_NCACTIVATE, TRUE, 0});
    uint32_t minimized = (nw->style & WS_MINIMIZE) ? 1u : 0u;
    steps.push_back({top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized), static_cast<int64_t>(old)});
    foreground_ = top;
    if (nt) nt->active = top;
    run_chain(std::move(steps), std::move(then));
}

void Desktop::set_focus(ConnId caller, Hwnd h, std::function<void(Hwnd)> then) {
    if (h == 0) {
        Connection* c = connection(caller);
        Hwnd old = c ? c->focus : 0;
        if (c) c->focus = 0;
        if (old && window(old))
            run_chain({{old, WM_KILLFOCUS, 0, 0}}, [then, old] { then(old); });
        else
            then(old);
        return;
    }
    Window* w = window(h);
    if (!w) {
        then(0);
        return;
    }
    Hwnd top = top_level_of(h);
    ConnId thread = w->thread;
    auto proceed = [this, h, thread, then] {
        Connection* t = connection(thread);
        if (!t || !window(h)) {
            then(0);
            return;
        }
        Hwnd old = t->focus;
        if (old == h) {
            then(old);
            return;
        }
        t->focus = h;
        std::vector<ChainStep> steps;
        if (old && window(old)) steps.push_back({old, WM_KILLFOCUS, h, 0});
        steps.push_back({h, WM_SETFOCUS, old, 0});
        run_chain(std::move(steps), [then, old] { then(old); });
    };
    if (foreground_ == top) return proceed();
    // A thread in the background that focuses a window of its own does not take the
    // foreground (Win32 keeps the foreground from background threads): it would otherwise
    // answer a late WM_ACTIVATE by taking it back, and threads starting together would pass
    // activation among themselves without end. Its window is focused when it is activated.
    ConnId fg = foreground_thread();
    if (fg && fg != caller && thread == caller) {
        Connection* t = connection(thread);
        then(t ? t->focus : 0);
        return;
    }
    activate(top, proceed);
}

bool Desktop::eligible_unowned(Hwnd h) {
    Window* w = window(h);
    return w && !w->owner && eligible_for_activation(h);
}

std::vector<Hwnd> Desktop::activation_candidates(Hwnd leaving) {
    std::vector<Hwnd> candidates;
    if (Window* lw = window(leaving); lw && lw->owner) candidates.push_back(lw->owner);
    for (Hwnd c : top_levels())
        if (c != leaving && eligible_unowned(c)) candidates.push_back(c);
    return candidates;
}

void Desktop::activate_first(const std::vector<Hwnd>& candidates, Hwnd leaving,
                             std::function<void()> then) {
    for (Hwnd c : candidates) {
        if (c != leaving && eligible_for_activation(c)) {
            activate(c, std::move(then));
            return;
        }
    }
    if (foreground_ == leaving) foreground_ = 0;
    then();
}

// Hiding the active window hands activation to the next window that can take it: the owner
// of an owned window first, then the topmost eligible one.
void Desktop::activate_next(Hwnd leaving, std::function<void()> then) {
    activate_first(activation_candidates(leaving), leaving, std::move(then));
}

}  // namespace w32::server
