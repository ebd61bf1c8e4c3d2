// GetArgs and the word accessors.
#include "wyndrack/arguments.h"

#include <cstring>

#include "wyndrack.h"

namespace wr {

int split_command_line(Arguments& args, const char* command_line) {
    args.command_line.fill('\0');
    args.argv.fill(nullptr);
    args.argv[0] = args.program_path.data();
    args.argc = 1;
    if (!command_line) return 0;
    const std::size_t length = strnlen(command_line, kCommandLineSize - 1);
    std::memcpy(args.command_line.data(), command_line, length);
    bool in_word = false;
    for (std::size_t i = 0; i < length; ++i) {
        char& c = args.command_line[i];
        if (c == ' ') {
            c = '\0';
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            if (args.argc < kMaxArgs) args.argv[args.argc++] = &c;
        }
    }
    return static_cast<int>(length);
}

}  // namespace wr

extern "C" {

int GetArgs(HINSTANCE module, const char* command_line) {
    wr::Arguments& args = wr::library().args;
    args.program_path.fill('\0');
    GetModuleFileName(module, args.program_path.data(), wr::kProgramPathSize);
    args.program_path.back() = '\0';
    return wr::split_command_line(args, command_line);
}

short tqGetArgc(void) { return static_cast<short>(wr::library().args.argc); }

char* tqGetArgv(short index) {
    const wr::Arguments& args = wr::library().args;
    if (index < 0 || index >= args.argc) return nullptr;
    return args.argv[index];
}

}  // extern "C"
