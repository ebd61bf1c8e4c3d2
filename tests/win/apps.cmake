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

tq_add_gtest(w32ctl_input_test SOURCES apps/ctl_input_test.cpp LIBS w32ctlinput w32headers)

tq_add_gtest(w32_apps_test
    SOURCES apps/window_lookup_test.cpp apps/desktop_lifetime_test.cpp apps/desktop_names_test.cpp
    LIBS w32testsupport w32proto)
target_include_directories(w32_apps_test PRIVATE ${PROJECT_SOURCE_DIR}/examples/apps)
foreach(program demoform demoframes demokeys demodelay)
    if(TARGET ${program})
        add_dependencies(w32_apps_test ${program})
    endif()
endforeach()
