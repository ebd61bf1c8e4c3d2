# Tests of the public header and of the kernel subset of libw32.
set(W32_KERNEL_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/kernel)

# The public header compiles as C11 and as C++ with every warning an error.
add_library(w32_header_check OBJECT ${W32_KERNEL_TESTS}/headers_compile_c.c
                                    ${W32_KERNEL_TESTS}/headers_compile_cpp.cpp)
target_link_libraries(w32_header_check PRIVATE w32headers)
target_compile_options(w32_header_check PRIVATE -Wpedantic -Werror)
set_target_properties(w32_header_check PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF)
