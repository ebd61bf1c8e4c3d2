# The private-desktop fixture that desktop tests share, and the tests of the demonstration
# applications and w32ctl on such desktops.
add_library(w32testsupport STATIC
    support/private_desktop.cpp support/app_process.cpp support/leave_desktop.cpp)
target_include_directories(w32testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(w32testsupport PUBLIC tqtestsupport w32 PRIVATE w32proto)
target_compile_definitions(w32testsupport PRIVATE
    TQ_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
# Every desktop test needs the server, and w32ctl for its looks at the desktop.
foreach(program w32desk w32ctl)
    if(TARGET ${program})
        add_dependencies(w32testsupport ${program})
    endif()
endforeach()
