# Tests of the public header and of the kernel subset of libw32.
set(W32_KERNEL_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/kernel)

# The public header compiles as C11 and as C++ with every warning an error.
add_library(w32_header_check OBJECT ${W32_KERNEL_TESTS}/headers_compile_c.c
                                    ${W32_KERNEL_TESTS}/headers_compile_cpp.cpp)
target_link_libraries(w32_header_check PRIVATE w32headers)
target_compile_options(w32_header_check PRIVATE -Wpedantic -Werror)
set_target_properties(w32_header_check PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF)

# Modules for the loader: one beside the test program, one beside libw32 (found through the
# two directories the loader searches after LD_LIBRARY_PATH).
add_library(w32_test_module SHARED ${W32_KERNEL_TESTS}/test_module.cpp)
target_link_libraries(w32_test_module PRIVATE w32headers)
set_target_properties(w32_test_module PROPERTIES OUTPUT_NAME w32testmod NO_SONAME ON
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_library(w32_test_module_libdir SHARED ${W32_KERNEL_TESTS}/test_module.cpp)
target_link_libraries(w32_test_module_libdir PRIVATE w32headers)
target_compile_definitions(w32_test_module_libdir PRIVATE W32_TEST_MODULE_NAME="libdir")
set_target_properties(w32_test_module_libdir PROPERTIES OUTPUT_NAME w32testlibdir NO_SONAME ON)

# A Win32 program on w32main, started by WinExec and directly.
add_executable(w32_kernel_winmain ${W32_KERNEL_TESTS}/winmain_program.cpp)
target_link_libraries(w32_kernel_winmain PRIVATE w32main)

tq_add_gtest(w32_kernel_test
    SOURCES ${W32_KERNEL_TESTS}/module_test.cpp ${W32_KERNEL_TESTS}/global_memory_test.cpp
            ${W32_KERNEL_TESTS}/text_test.cpp ${W32_KERNEL_TESTS}/process_test.cpp
            ${W32_KERNEL_TESTS}/winexec_test.cpp ${W32_KERNEL_TESTS}/winmain_test.cpp
            # Pure parts of the library, tested directly.
            ${PROJECT_SOURCE_DIR}/src/platform/win/client/kernel/module_names.cpp
            ${PROJECT_SOURCE_DIR}/src/platform/win/client/kernel/command_line.cpp
    LIBS w32 tqtestsupport ${CMAKE_DL_LIBS})
target_include_directories(w32_kernel_test PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/win/client)
add_dependencies(w32_kernel_test w32_test_module w32_test_module_libdir w32_kernel_winmain)
