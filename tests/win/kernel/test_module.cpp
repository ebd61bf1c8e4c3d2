// A module for the loader tests: two exported functions and a table of ordinals, which also
// names a function the module lacks and one that only the C library has.
#include <windows.h>

#ifndef W32_TEST_MODULE_NAME
#define W32_TEST_MODULE_NAME "testmod"
#endif

W32API const char *TestModuleName(void) {
    return W32_TEST_MODULE_NAME;
}

W32API int TestModuleAdd(int a, int b) {
    return a + b;
}

W32_EXPORT_ORDINALS({1, "TestModuleName"}, {2, "TestModuleAdd"}, {7, "NotInThisModule"},
                    {9, "malloc"});
