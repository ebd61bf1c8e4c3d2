// The library's exports by ordinal, as the slave agent loads them: every ordinal of the
// remote function table names the function of that name, every entry of the ordinal table
// resolves, and no ordinal or name is listed twice.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The library is loaded once per process; when loading fails the cached null stays, and each test
// asserts against it.
HMODULE library() {
    static HMODULE module = LoadLibrary("wyndrack.dll");
    return module;
}

// For each pair, the ordinal must resolve, and to the very address that lookup by name gives.
TEST(ExportOrdinals, RemoteTableOrdinalsNameTheirFunctions) {
    ASSERT_NE(library(), nullptr);
    const struct {
        WORD ordinal;
        const char* name;
    } cases[] = {
        {16, "grQueryFocus"},       {17, "grWaitForNewFrame"},  {18, "grSwitchProcess"},
        {19, "grActivateApp"},      {23, "grSetFocusToWindow"}, {26, "grTypeInt"},
        {32, "grCtrlExists"},       {36, "grSetFocusToCtrlAfterCtrl"},
        {39, "grMasterQuit"},       {45, "grSetupConfigTable"}, {53, "grGetNextTableData"},
        {57, "grType"},             {69, "grScreenMouse"},      {73, "grWindowAreaMouse"},
        {78, "grGetWindow"},        {82, "grScreenDrag"},       {84, "grSleep"},
        {95, "grSetTimeOut"},       {100, "grStartApp"},        {105, "grTryToGetPrevSpecificTableData"},
        {114, "grGenSetFocusToWindow"}, {118, "grGenWindowDrag"}, {156, "grShiftTypeInt"},
        {163, "grSetExit"},         {164, "grGetActiveWindow"}, {245, "grGenGetWindowRect"},
        {248, "grGenGetWindowState"}, {250, "grSetBaseResolution"}, {258, "grFindWindow"},
        {261, "_grType"},
    };
    for (const auto& c : cases) {
        // MAKEINTRESOURCE puts the ordinal in the low word of the pointer, which GetProcAddress
        // treats as an ordinal rather than a name.
        FARPROC by_ordinal = GetProcAddress(library(), MAKEINTRESOURCE(c.ordinal));
        EXPECT_NE(by_ordinal, nullptr) << c.ordinal;
        EXPECT_EQ(reinterpret_cast<void*>(by_ordinal),
                  reinterpret_cast<void*>(GetProcAddress(library(), c.name)))
            << c.ordinal << " " << c.name;
    }
    using IdString = const char* (*)();
    // Casting through void* turns the FARPROC into a function returning a string.
    auto id = reinterpret_cast<IdString>(reinterpret_cast<void*>(GetProcAddress(library(), "GetIDString")));
    ASSERT_NE(id, nullptr);
    // The identification string must match this text exactly.
    EXPECT_STREQ(id(), "WYNDRACKIDSTRING4");
    // Ordinals the remote table does not give a function of this library.
    for (WORD unused : {1, 20, 21, 112, 299}) EXPECT_EQ(GetProcAddress(library(), MAKEINTRESOURCE(unused)), nullptr) << unused;
}

// Walks the library's own ordinal table to the entry whose name is null. insert().second is false
// on a repeat, which catches a duplicate ordinal or name. Each name must also resolve by name, and
// the table must hold more than 100 names.
TEST(ExportOrdinals, EveryEntryResolvesOnceUnderOneOrdinal) {
    ASSERT_NE(library(), nullptr);
    const auto* table = reinterpret_cast<const W32_ORDINAL_EXPORT*>(
        GetProcAddress(library(), W32_ORDINAL_EXPORTS_SYMBOL));
    ASSERT_NE(table, nullptr);
    std::set<WORD> ordinals;
    std::set<std::string> names;
    for (const W32_ORDINAL_EXPORT* e = table; e->name; ++e) {
        EXPECT_TRUE(ordinals.insert(e->ordinal).second) << "ordinal " << e->ordinal << " twice";
        EXPECT_TRUE(names.insert(e->name).second) << e->name << " twice";
        EXPECT_NE(GetProcAddress(library(), e->name), nullptr) << e->name << " is not exported";
    }
    EXPECT_GT(names.size(), 100u);
}

}  // namespace
