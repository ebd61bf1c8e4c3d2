// Shows one message box and exits with its answer, for tests that read and dismiss the box
// from another process. Usage: w32_msgbox_program CAPTION TEXT TYPE [owner | owned-by TITLE]
// With "owner" the box is owned by a window of this program titled "owner of CAPTION"; with
// "owned-by" by the top-level window titled TITLE, whichever process has it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: w32_msgbox_program CAPTION TEXT TYPE [owner]\n");
        return 100;
    }
    HWND owner = nullptr;
    if (argc > 4 && std::string(argv[4]) == "owner") {
        std::string title = std::string("owner of ") + argv[1];
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "MessageBoxOwner";
        RegisterClass(&wc);
        owner = CreateWindowEx(0, "MessageBoxOwner", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    } else if (argc > 5 && std::string(argv[4]) == "owned-by") {
        owner = FindWindow(nullptr, argv[5]);
        if (!owner) return 101;
    }
    auto type = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    int answer = MessageBox(owner, argv[2], argv[1], type);
    std::printf("answer %d\n", answer);
    return answer;
}
