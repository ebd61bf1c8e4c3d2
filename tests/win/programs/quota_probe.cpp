// Takes one kind of desktop resource until the desktop refuses, for the quota tests: logs
// how many it got and the error of the refusal, then frees one and tries once more.
// Usage: w32quotaprobe windows|hooks|sections LOG
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// taken is the count of successful takes before the refusal. error is the last-error value right
// after the loop. again_after_freeing_one records whether one more take succeeded after one
// resource was released.
struct Outcome {
    int taken = 0;
    DWORD error = 0;
    bool again_after_freeing_one = false;
};

// Takes with `take` until it fails (at most `limit` tries), then frees one with `free_one`.
template <typename Take, typename Free> Outcome exhaust(int limit, Take take, Free free_one) {
    Outcome o;
    while (o.taken < limit && take(o.taken)) ++o.taken;
    o.error = GetLastError();
    // With nothing taken there is nothing to free, so again_after_freeing_one stays false.
    if (o.taken > 0) {
        free_one();
        o.again_after_freeing_one = take(o.taken);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: w32quotaprobe windows|hooks|sections LOG\n");
        return 2;
    }
    std::string kind = argv[1];
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QuotaProbe";
    RegisterClass(&wc);
    HWND frame = CreateWindow("QuotaProbe", "quota probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    // Without the frame there is no parent for the child windows, so the probe exits with 1. Usage
    // errors exit with 2.
    if (!frame) return 1;
    const int kTries = 20000;
    Outcome o;
    if (kind == "windows") {
        std::vector<HWND> made;
        o = exhaust(
            kTries,
            [&](int) {
                HWND h = CreateWindow("QuotaProbe", "", WS_CHILD, 0, 0, 1, 1, frame, nullptr, nullptr, nullptr);
                if (h) made.push_back(h);
                return h != nullptr;
            },
            [&] {
                DestroyWindow(made.back());
                made.pop_back();
            });
        // The frame is also a window of this probe, so it counts toward the quota.
        o.taken += 1;  // the frame counts too
    } else if (kind == "hooks") {
        // The hook procedure is looked up by ordinal 1 in the hook DLL. Thread id 0 with the
        // module installs the hook for the whole desktop.
        HINSTANCE module = LoadLibrary("w32counthook.dll");
        auto proc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCE(1))));
        std::vector<HHOOK> hooks;
        o = exhaust(
            kTries,
            [&](int) {
                HHOOK h = SetWindowsHookEx(WH_GETMESSAGE, proc, module, 0);
                if (h) hooks.push_back(h);
                return h != nullptr;
            },
            [&] {
                UnhookWindowsHookEx(hooks.back());
                hooks.pop_back();
            });
    } else if (kind == "sections") {
        std::vector<HANDLE> sections;
        o = exhaust(
            kTries,
            [&](int i) {
                // Each index gets its own name, so every call creates a new section instead of
                // opening one made earlier. The retry after a free reuses the index that failed.
                std::string name = "probe-" + std::to_string(i);
                HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
                if (h) sections.push_back(h);
                return h != nullptr;
            },
            [&] {
                CloseHandle(sections.back());
                sections.pop_back();
            });
    } else {
        return 2;
    }
    // One line is appended per run, in the form kind, count, error and again/not-again, so several
    // probes can share one log.
    FILE* log = std::fopen(argv[2], "a");
    if (!log) return 1;
    std::fprintf(log, "%s %d %lu %s\n", kind.c_str(), o.taken, static_cast<unsigned long>(o.error),
                 o.again_after_freeing_one ? "again" : "not-again");
    std::fclose(log);
    return 0;
}
