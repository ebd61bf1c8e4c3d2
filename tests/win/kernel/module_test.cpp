// The module loader: name mapping, search order, handles as load bases, look-up by name and
// by ordinal, file names, and reference counting without unloading.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kernel/module_names.h"
#include "support/scoped_environment.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using NameFunction = const char *(*)();
using AddFunction = int (*)(int, int);

const fs::path kBinDir = TQ_TEST_BIN_DIR;

// A procedure as its real type; the cast goes through void (*)(void), the generic function
// pointer type, as every caller of GetProcAddress does.
template <typename Function>
Function procedure(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)(void)>(address));
}


std::string module_file_name(HMODULE module, DWORD size = 4096) {
    std::vector<char> buffer(size + 1, '#');
    const DWORD length = GetModuleFileName(module, buffer.data(), size);
    return std::string(buffer.data(), length);
}

TEST(ModuleNames, MapWin32NamesToSharedLibraries) {
    struct Case {
        const char *name;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"wyndrack.dll", {"libwyndrack.so"}},
        {"WYNDRACK.DLL", {"libWYNDRACK.so", "libwyndrack.so"}},
        {"scrivhk", {"libscrivhk.so"}},
        {"scrivhk.", {"libscrivhk.so"}},
        {"libx.so", {"libx.so"}},
        {"libx.so.1", {"libx.so.1"}},
        {"./x.dll", {"./x.dll"}},
        {"/opt/app/libx.so", {"/opt/app/libx.so"}},
        {"", {}},
        {".dll", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w32::kernel::module_file_names(c.name), c.files) << c.name;
}

TEST(Modules, ProceduresByNameAndByOrdinal) {
    HMODULE module = LoadLibrary("w32testmod.dll");
    ASSERT_NE(module, nullptr) << GetLastError();

    auto name = procedure<NameFunction>(GetProcAddress(module, "TestModuleName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "testmod");
    EXPECT_EQ(reinterpret_cast<void *>(name),
              reinterpret_cast<void *>(GetProcAddress(module, MAKEINTRESOURCE(1))));
    auto add = procedure<AddFunction>(GetProcAddress(module, MAKEINTRESOURCE(2)));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);

    // Unknown names and ordinals; a table entry whose function the module lacks; names that
    // only the libraries the module uses define.
    const LPCSTR missing[] = {"NoSuchProcedure",  "malloc",           MAKEINTRESOURCE(3),
                              MAKEINTRESOURCE(7), MAKEINTRESOURCE(9), MAKEINTRESOURCE(0)};
    for (LPCSTR proc : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, proc), nullptr) << reinterpret_cast<uintptr_t>(proc);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    }
}

TEST(Modules, HandleIsTheLoadBase) {
    HMODULE module = LoadLibrary("w32testmod");
    ASSERT_NE(module, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(GetProcAddress(module, "TestModuleAdd")), &info), 0);
    EXPECT_EQ(info.dli_fbase, static_cast<void *>(module));
    EXPECT_EQ(LoadLibrary("W32TESTMOD.DLL"), module);  // the same module, counted again
    EXPECT_EQ(GetModuleHandle("w32testmod.dll"), module);

    HMODULE exe = GetModuleHandle(nullptr);
    ASSERT_NE(exe, nullptr);
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&module_file_name), &info), 0);
    EXPECT_EQ(info.dli_fbase, static_cast<void *>(exe));
    EXPECT_EQ(GetModuleHandle(fs::read_symlink("/proc/self/exe").filename().c_str()), exe);
}

TEST(Modules, SearchOrderFindsEachDirectory) {
    tqtest::TempDir dir;
    fs::copy_file(kBinDir / "libw32testmod.so", dir / "libcopied.so");
    tqtest::ScopedEnvironment path("LD_LIBRARY_PATH", dir.path().string());

    struct Case {
        const char *name;
        const char *identity;
        fs::path file;
    };
    const Case cases[] = {
        {"copied.dll", "testmod", dir / "libcopied.so"},              // LD_LIBRARY_PATH
        {"w32testmod.dll", "testmod", kBinDir / "libw32testmod.so"},  // the program's directory
        {"w32testlibdir.dll", "libdir", kBinDir / "../lib/libw32testlibdir.so"},  // libw32's
    };
    for (const auto &c : cases) {
        HMODULE module = LoadLibrary(c.name);
        ASSERT_NE(module, nullptr) << c.name;
        auto name = procedure<NameFunction>(GetProcAddress(module, MAKEINTRESOURCE(1)));
        ASSERT_NE(name, nullptr) << c.name;
        EXPECT_STREQ(name(), c.identity) << c.name;
        EXPECT_TRUE(fs::equivalent(module_file_name(module), c.file)) << c.name;
    }
}

TEST(Modules, LoadFailures) {
    tqtest::TempDir dir;
    tqtest::write_file((dir / "libnotelf.so").string(), "this is not a shared library\n");
    struct Case {
        std::string name;
        DWORD error;
    };
    const Case cases[] = {
        {"no_such_module_anywhere.dll", ERROR_MOD_NOT_FOUND},
        {(dir / "libabsent.so").string(), ERROR_MOD_NOT_FOUND},
        {(dir / "libnotelf.so").string(), ERROR_BAD_EXE_FORMAT},
        {"", ERROR_MOD_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("no_such_module_anywhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

// A module linked at start (libw32 itself) is found by name, and only its own symbols are
// its procedures.
TEST(Modules, ModuleLinkedAtStart) {
    HMODULE library = GetModuleHandle("w32.dll");
    ASSERT_NE(library, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&GetTickCount), &info), 0);
    EXPECT_EQ(info.dli_fbase, static_cast<void *>(library));
    EXPECT_EQ(fs::path(module_file_name(library)).filename(), "libw32.so");
    auto process_id = procedure<DWORD (*)()>(GetProcAddress(library, "GetCurrentProcessId"));
    ASSERT_NE(process_id, nullptr);
    EXPECT_EQ(process_id(), DWORD(getpid()));
    EXPECT_EQ(GetProcAddress(library, "malloc"), nullptr);
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(1)), nullptr);  // publishes no ordinals
    EXPECT_TRUE(FreeLibrary(library));  // no effect on a module the program was linked with
    EXPECT_EQ(GetModuleHandle("w32.dll"), library);
}

TEST(Modules, FileNameOfExecutableAndModule) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(module_file_name(nullptr), exe);
    EXPECT_EQ(module_file_name(GetModuleHandle(nullptr)), exe);

    HMODULE module = LoadLibrary("w32testmod.dll");
    ASSERT_NE(module, nullptr);
    const std::string path = module_file_name(module);
    EXPECT_TRUE(fs::equivalent(path, kBinDir / "libw32testmod.so")) << path;

    // Truncated to size-1 characters and terminated; the length copied is returned.
    for (DWORD size : {DWORD(1), DWORD(2), DWORD(5), DWORD(exe.size()), DWORD(exe.size() + 1)}) {
        std::vector<char> buffer(size + 8, '#');
        const DWORD length = GetModuleFileName(nullptr, buffer.data(), size);
        const std::size_t expected = std::min<std::size_t>(exe.size(), size - 1);
        EXPECT_EQ(length, expected) << size;
        EXPECT_EQ(std::string(buffer.data()), exe.substr(0, expected)) << size;
        EXPECT_EQ(buffer[size], '#') << size;
    }

    // Handles that are no module's base.
    const HMODULE bad[] = {reinterpret_cast<HMODULE>(uintptr_t(0x1000)),
                           reinterpret_cast<HMODULE>(reinterpret_cast<char *>(module) + 16)};
    for (HMODULE handle : bad) {
        char buffer[64] = "unchanged";
        SetLastError(0);
        EXPECT_EQ(GetModuleFileName(handle, buffer, sizeof buffer), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(GetProcAddress(handle, "TestModuleName"), nullptr);
    }
}

// FreeLibrary counts down; at zero the module is gone by name and handle, but its code stays
// mapped, since a hook procedure may still be running.
TEST(Modules, FreedModuleStaysMapped) {
    // A copy of its own, so that no other test's loads count.
    tqtest::TempDir dir;
    fs::copy_file(kBinDir / "libw32testmod.so", dir / "libfreed.so");
    const std::string path = (dir / "libfreed.so").string();
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(LoadLibrary(path.c_str()), module);
    auto add = procedure<AddFunction>(GetProcAddress(module, "TestModuleAdd"));
    ASSERT_NE(add, nullptr);

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandle(path.c_str()), module);  // one load left
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandle(path.c_str()), nullptr);
    EXPECT_EQ(GetProcAddress(module, "TestModuleAdd"), nullptr);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(add(2, 3), 5);

    EXPECT_EQ(LoadLibrary(path.c_str()), module);
    EXPECT_EQ(GetModuleHandle(path.c_str()), module);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(uintptr_t(0x1000))));
}

}  // namespace
